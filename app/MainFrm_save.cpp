/*
 * Every save path goes through WriteMarks: SaveMSP and both buttons call it and then give the
 * focus back to the frame. It refuses when nothing is loaded or the window is read-only, then
 * makes the study's folders and writes the point file on the condition that it is still the one
 * this window last saw. If it was replaced elsewhere, the user may choose to overwrite it. After a
 * write, a study's records are brought up to date, the shown marks become the saved ones, the kept
 * crash copy is dropped, and a plane fit of the marked voxels is logged.
 */
#include <wx/msgdlg.h>

#include <string>

#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "app/MessageBox.h"
#include "marking/points/plane_fit.h"
#include "marking/points/point_file.h"
#include "marking/points/point_file_save.h"

void MainFrm::SaveMSP() {
  WriteMarks();
}

bool MainFrm::WriteMarks() {
  if (!loaded) return false;
  if (read_only) {
    ShowMessageBox(WrapForBox(volume_path + wxT(" is open read-only: another window holds it, and "
                                                "these marks cannot be saved.")),
                   wxT("Save MSP Error"), wxOK | wxICON_ERROR, this);
    return false;
  }
  const std::string point_file = MarksFile();
  if (!PrepareMarksFolder(point_file)) return false;
  std::string written_path;
  std::string error;
  // First only over the point file this window last saw; if another program (or another copy of
  // this one) replaced it meanwhile, the user decides.
  WriteOutcome outcome =
      SavePointFileAt(point_file, lines, number_of_slices, scn->axes, scn->stored, &point_file_seen,
                      &point_file_seen, &written_path, &error);
  // The second try passes null where the last-seen state went, so the file is replaced whatever it
  // holds now; the first call has already updated point_file_seen to what it found.
  if (outcome == WriteOutcome::kChangedElsewhere) {
    if (!ConfirmOverwrite(wxString::FromUTF8(point_file))) return false;
    outcome = SavePointFileAt(point_file, lines, number_of_slices, scn->axes, scn->stored, nullptr,
                              &point_file_seen, &written_path, &error);
  }
  if (outcome != WriteOutcome::kWritten) {
    // The marks stay as they are, so the user can fix the folder and save again.
    ShowMessageBox(wxString::FromUTF8(error), wxT("Save MSP Error"), wxOK | wxICON_ERROR, this);
    return false;
  }
  // The point file is already written here; if the study's records fail, the marks still count as
  // unsaved and the kept crash copy stays.
  if (!RecordStudySave(point_file)) return false;
  // Remembering the saved lines lets HasUnsavedMarks compare against them, and that must happen
  // before ForgetKeptMarks so the next keep finds nothing unsaved.
  saved_marks.Remember(lines, number_of_slices);
  ForgetKeptMarks();
  ShowMessageBox(wxT("File Saved Succesfully"), wxT("Message"), wxOK | wxICON_INFORMATION, this);
  WxStatusBar1->SetStatusText(wxT("MSP Saved"), 0);

  // The fit is only logged, after the save has succeeded; it does not change what was written.
  const PlaneFit fit = FitPlane(MarkedVoxels(lines, number_of_slices, scn->axes, scn->stored));
  LogMemo->AppendText(wxString::FromUTF8(PlaneFitLogLine(fit)));
  SetFocus();
  return true;
}

bool MainFrm::ConfirmOverwrite(const wxString& point_file) {
  wxMessageDialog question(
      this,
      WrapForBox(point_file +
                 wxT(" has been changed by another program since Dorvane last saw it.\n"
                     "Replace it with the marks shown here?")),
      wxT("Point File Changed"), wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING);
  question.SetOKCancelLabels(wxT("&Overwrite"), wxT("&Cancel"));
  const bool overwrite = question.ShowModal() == wxID_OK;
  SetFocus();
  return overwrite;
}

void MainFrm::SaveButtonClick1(wxCommandEvent& WXUNUSED(event)) {
  SaveMSP();
  SetFocus();
}

void MainFrm::WxToolButton2Click(wxCommandEvent& WXUNUSED(event)) {
  SaveMSP();
  SetFocus();
}
