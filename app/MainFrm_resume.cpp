// Resuming a saved marking when a volume is opened.
#include <wx/msgdlg.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "app/MessageBox.h"
#include "app/OrientationDialog.h"
#include "marking/files/safe_file_write.h"
#include "marking/points/point_file.h"
#include "marking/points/point_file_resume.h"

bool MainFrm::ResumeSavedMarks() {
  const std::string point_file = MarksFile();
  // What a save of this file killed at the wrong moment left beside it goes as the volume opens.
  RemoveInterruptedSaves(point_file);
  // Only a regular file is a saved marking: a folder of that name opens as a stream too, and a
  // FIFO would block the open.
  std::error_code not_there;
  if (!std::filesystem::is_regular_file(point_file, not_there)) return false;
  TellVolumeChange(point_file);
  const wxString shown = wxString::FromUTF8(point_file);
  wxMessageDialog question(
      this,
      WrapForBox(wxT("This volume has saved marks:\n") + shown + wxT("\n\nShow the saved marks?")),
      wxT("Saved Marks"), wxYES_NO | wxYES_DEFAULT | wxICON_QUESTION);
  if (question.ShowModal() != wxID_YES) return false;

  std::vector<Orientation> answers;
  const std::vector<SliceAxes> mappings = ResumeMappings(&answers);
  std::vector<SliceLine> saved;
  size_t fitting = 0;
  const ReadStatus status =
      ReadMarkingToResume(point_file, mappings, scn->stored, &saved, &fitting);
  if (!status.ok()) {
    ShowMessageBox(wxT("The saved marks do not fit this volume and are not shown:\n") +
                       wxString::FromUTF8(status.message),
                   wxT("Saved Marks Not Shown"), wxOK | wxICON_EXCLAMATION, this);
    LogMemo->AppendText(wxT("Saved marks not shown: ") + wxString::FromUTF8(status.message) +
                        wxT("\n"));
    return false;
  }
  ShowResumedLines(
      saved, fitting, mappings, answers,
      wxString::Format(wxT("Saved marks shown: %d slices from "), static_cast<int>(saved.size())) +
          shown);
  return true;
}

std::vector<SliceAxes> MainFrm::ResumeMappings(std::vector<Orientation>* answers) const {
  // The point file holds voxels of the volume as stored; the slice axes that wrote it lead back to
  // the lines. It does not say which answer to the orientation question those were, and the
  // question comes back with the last answer preselected, so marks saved under one answer are
  // also looked for through the others, and the volume is then marked as they were.
  std::vector<SliceAxes> mappings = {scn->axes};
  *answers = {orientation};
  if (!header_orientation) {
    for (const Orientation answer :
         {Orientation::kSagittal, Orientation::kAxial, Orientation::kCoronal}) {
      if (answer == orientation) continue;
      mappings.push_back(SliceAxesFor(answer));
      answers->push_back(answer);
    }
  }
  return mappings;
}

void MainFrm::ShowResumedLines(const std::vector<SliceLine>& resumed, size_t fitting,
                               const std::vector<SliceAxes>& mappings,
                               const std::vector<Orientation>& answers, const wxString& log_line) {
  if (fitting != 0) {
    orientation = answers[fitting];
    SetMarkedSliceAxes(scn, mappings[fitting]);
    LogMemo->AppendText(wxT("The saved marks were made with \"") +
                        OrientationDialog::Label(orientation) +
                        wxT("\" chosen, and the volume is marked that way\n"));
  }
  for (size_t i = 0; i < resumed.size(); ++i) lines[i] = resumed[i];
  number_of_slices = static_cast<int>(resumed.size());
  minslice = resumed.front().slice;
  maxslice = resumed.back().slice;
  LogMemo->AppendText(log_line + wxT("\n"));
}
