#include <wx/choicdlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "app/BasicDialog.h"
#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "app/marking/slice_placement.h"
#include "app/marking/slice_set.h"

namespace {

enum OrientationChoice { kSagittal = 0, kAxial = 1, kCoronal = 2 };

}  // namespace

void MainFrm::ReleaseVolume() {
  // A volume left by an open that stopped half-way is not loaded but still held: release it too.
  DestroyMarkedVolume(scn);
  for (Image*& image : slice_images) DestroyImage(image);
  loaded = 0;
}

void MainFrm::OpenClick(wxCommandEvent& WXUNUSED(event)) {
  ReleaseVolume();

  if (WxOpenFileDialog1->ShowModal() != wxID_OK) return;
  // The chosen file's full path. The folder the dialog shows is not always the file's folder (a
  // path typed into its location field), so folder and name are joined only when the dialog was
  // answered without a full path, as a test's answer is.
  volume_path = WxOpenFileDialog1->GetPath();
  if (volume_path.empty()) {
    volume_path = wxFileName(WxOpenFileDialog1->GetDirectory(), WxOpenFileDialog1->GetFilename())
                      .GetFullPath();
  }

  scn = LoadVolume(volume_path.utf8_str());
  if (scn == nullptr) return;
  const int zsize_as_read = scn->stored.size[kAxisZ];
  WxSpinCtrl1->SetRange(0, zsize_as_read - 1);

  const wxString choices[] = {wxT("Sagittal"), wxT("Axial"), wxT("Coronal")};
  wxSingleChoiceDialog orientation_dialog(this, wxT("Testing"), wxT("Step"), 3, choices);
  orientation_dialog.SetSelection(orientation);
  if (orientation_dialog.ShowModal() != wxID_OK) return;
  switch (orientation_dialog.GetSelection()) {
    case kSagittal:
      orientation = kSagittal;
      SetMarkedSliceAxes(scn, SagittalSliceAxes());
      break;
    case kAxial:
      // Marked as if re-sliced into sagittal order; the slices are cut from the volume as stored.
      orientation = kAxial;
      SetMarkedSliceAxes(scn, AxialSliceAxes());
      break;
    default:
      wxMessageBox(wxT("Sorry, coronal is not available yet."), wxT("Error"),
                   wxOK | wxICON_INFORMATION, this);
      return;
  }
  // The slice number is a y of the volume being marked; a sagittal volume with more slices than
  // rows must not offer a y outside it.
  WxSpinCtrl1->SetRange(0, SliceNumberMaximum(zsize_as_read, scn->ysize));

  // Saved marks, when the user asks for them, give the slices and lines; otherwise the range
  // dialog does.
  if (!ResumeSavedMarks()) {
    {
      BasicDialog range_dialog(this, -1, _("Choose range"), wxPoint(0, 0), wxDefaultSize,
                               wxDEFAULT_DIALOG_STYLE);
      if (range_dialog.ShowModal() != 0) return;
    }
    // Slice images run along z (columns) and x (rows) of the volume.
    PlaceInitialLines(lines, number_of_slices, minslice, maxslice, scn->zsize, scn->xsize);
  }
  robust_max = MarkedRobustMaximum(scn, 0.1);
  FillSlicesVector();

  loaded = 1;
  active_slice = 0;
  ChangeActiveSlice(0);

  WxStatusBar1->SetStatusText(wxT("Volume loaded"), 0);
  SetFocus();
}
