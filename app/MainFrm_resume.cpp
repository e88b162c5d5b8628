// Resuming a saved marking when a volume is opened.
#include <wx/msgdlg.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "app/MessageBox.h"
#include "marking/points/point_file.h"
#include "marking/points/point_file_resume.h"

bool MainFrm::ResumeSavedMarks() {
  const std::string point_file = PointFileName(std::string(volume_path.utf8_str()));
  if (!std::ifstream(point_file).good()) return false;
  const wxString shown = wxString::FromUTF8(point_file);
  wxMessageDialog question(
      this,
      WrapForBox(wxT("This volume has saved marks:\n") + shown + wxT("\n\nShow the saved marks?")),
      wxT("Saved Marks"), wxYES_NO | wxYES_DEFAULT | wxICON_QUESTION);
  if (question.ShowModal() != wxID_YES) return false;

  // The point file holds voxels of the volume as stored; the slice axes lead back to the lines.
  std::vector<SliceLine> saved;
  const ReadStatus status = ReadMarkingToResume(point_file, scn->axes, scn->stored, &saved);
  if (!status.ok()) {
    ShowMessageBox(wxT("The saved marks do not fit this volume and are not shown:\n") +
                       wxString::FromUTF8(status.message),
                   wxT("Saved Marks Not Shown"), wxOK | wxICON_EXCLAMATION, this);
    LogMemo->AppendText(wxT("Saved marks not shown: ") + wxString::FromUTF8(status.message) +
                        wxT("\n"));
    return false;
  }
  for (size_t i = 0; i < saved.size(); ++i) lines[i] = saved[i];
  number_of_slices = static_cast<int>(saved.size());
  minslice = saved.front().slice;
  maxslice = saved.back().slice;
  LogMemo->AppendText(
      wxString::Format(wxT("Saved marks shown: %d slices from "), number_of_slices) + shown +
      wxT("\n"));
  return true;
}
