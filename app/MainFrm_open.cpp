#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <vector>

#include "app/BasicDialog.h"
#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "app/MessageBox.h"
#include "app/OrientationDialog.h"
#include "marking/lines/slice_placement.h"
#include "marking/points/point_file_resume.h"
#include "marking/volume/slice_set.h"

void MainFrm::ReleaseVolume() {
  // A change not kept yet is kept before the marks go (they are unsaved only when the user has
  // not been asked, as when the window is destroyed).
  if (keep_timer_.IsRunning()) KeepMarksNow();
  ReleaseStudyLock();
  read_only = false;
  keep_failure_told_ = false;
  // A volume left by an open that stopped half-way is not loaded but still held: release it too.
  DestroyMarkedVolume(scn);
  for (Image*& image : slice_images) DestroyImage(image);
  loaded = 0;
  volume_reference = VolumeReference{};
  history.Clear();
  ShowUndoState();
}

bool MainFrm::MayOpenAnotherVolume() {
  return MayDiscardMarks(wxT("before opening another volume"));
}

void MainFrm::OpenClick(wxCommandEvent& WXUNUSED(event)) {
  if (!MayOpenAnotherVolume()) return;
  ReleaseVolume();

  if (WxOpenFileDialog1->ShowModal() != wxID_OK) return;
  // The chosen file's full path. The folder the dialog shows is not always the file's folder (a
  // path typed into its location field), so folder and name are joined only when the dialog was
  // answered without a full path, as a test's answer is.
  wxString path = WxOpenFileDialog1->GetPath();
  if (path.empty()) {
    path = wxFileName(WxOpenFileDialog1->GetDirectory(), WxOpenFileDialog1->GetFilename())
               .GetFullPath();
  }
  OpenVolumePath(path);
}

bool MainFrm::ChooseMarkingAxes(const OpenedVolume& opened) {
  if (opened.orientation_given) {
    // The header knows: no question (the log has said what was found).
    SetMarkedSliceAxes(scn, opened.header_axes);
    return true;
  }
  OrientationDialog orientation_dialog(this, orientation);
  if (orientation_dialog.ShowModal() != wxID_OK) return false;
  orientation = orientation_dialog.GetOrientation();
  // The slices are cut from the volume as stored, through the runs of the chosen orientation.
  SetMarkedSliceAxes(scn, SliceAxesFor(orientation));
  return true;
}

void MainFrm::OpenVolumePath(const wxString& path) {
  ReleaseVolume();
  volume_path = ChooseDicomSeries(path);
  if (volume_path.empty()) return;
  OpenedVolume opened;
  if (!LoadVolume(volume_path.utf8_str(), &opened)) return;
  scn = opened.volume.release();
  volume_reference = opened.reference;
  // The lock's place follows the study's rule for this reference, known only once it is read.
  if (!TakeStudyLock()) {
    ReleaseVolume();
    return;
  }
  header_orientation = opened.orientation_given;
  const int zsize_as_read = scn->stored.size[kAxisZ];
  WxSpinCtrl1->SetRange(0, zsize_as_read - 1);
  if (!ChooseMarkingAxes(opened)) return;

  // Kept unsaved marks or saved ones, when the user asks for them, give the slices and lines (and
  // may give the axes); otherwise the range dialog does.
  const bool restored = RestoreKeptMarks();
  const bool resumed = restored || ResumeSavedMarks();
  if (!resumed) {
    {
      BasicDialog range_dialog(this, -1, _("Choose range"), wxPoint(0, 0), wxDefaultSize,
                               wxDEFAULT_DIALOG_STYLE);
      if (range_dialog.ShowModal() != 0) return;
    }
    // Slice images run along z (columns) and x (rows) of the volume.
    PlaceInitialLines(lines, number_of_slices, minslice, maxslice, scn->zsize, scn->xsize);
  }
  // The slice number is a y of the volume being marked; a sagittal volume with more slices than
  // rows must not offer a y outside it.
  WxSpinCtrl1->SetRange(0, SliceNumberMaximum(zsize_as_read, scn->ysize));
  robust_max = MarkedRobustMaximum(scn, 0.1);
  FillSlicesVector();

  loaded = 1;
  active_slice = 0;
  ChangeActiveSlice(0);
  MarksPlaced();
  StartHistory(resumed);
  if (restored) {
    // Restored marks were never saved: until they are, leaving them asks first. They count as
    // changed from the point file's marks, or without one from where an open places lines on
    // their slices.
    std::vector<SliceLine> saved;
    std::error_code not_there;
    // Only a regular file: a FIFO of that name would block the read.
    if (!std::filesystem::is_regular_file(MarksFile(), not_there) ||
        !ReadMarkingToResume(MarksFile(), scn->axes, scn->stored, &saved).ok()) {
      saved.assign(lines, lines + number_of_slices);
      CentreLines(saved.data(), number_of_slices, scn->zsize, scn->xsize);
    }
    saved_marks.Remember(saved.data(), static_cast<int>(saved.size()));
  }

  WxStatusBar1->SetStatusText(read_only ? wxT("Volume loaded read-only") : wxT("Volume loaded"), 0);
  SetFocus();
}
