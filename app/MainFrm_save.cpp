#include <wx/msgdlg.h>

#include <string>

#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "app/marking/plane_fit.h"
#include "app/marking/point_file.h"
#include "app/marking/point_file_save.h"

void MainFrm::SaveMSP() {
  if (!loaded) return;
  std::string written_path;
  std::string error;
  if (!SavePointFile(std::string(volume_path.utf8_str()), lines, number_of_slices, scn->axes,
                     scn->stored, &written_path, &error)) {
    // The marks stay as they are, so the user can fix the folder and save again.
    wxMessageBox(wxString::FromUTF8(error), wxT("Save MSP Error"), wxOK | wxICON_ERROR, this);
    SetFocus();
    return;
  }
  wxMessageBox(wxT("File Saved Succesfully"), wxT("Message"), wxOK | wxICON_INFORMATION, this);
  WxStatusBar1->SetStatusText(wxT("MSP Saved"), 0);

  const PlaneFit fit = FitPlane(MarkedVoxels(lines, number_of_slices, scn->axes, scn->stored));
  LogMemo->AppendText(wxString::FromUTF8(PlaneFitLogLine(fit)));
  SetFocus();
}

void MainFrm::SaveButtonClick1(wxCommandEvent& WXUNUSED(event)) {
  SaveMSP();
  SetFocus();
}

void MainFrm::WxToolButton2Click(wxCommandEvent& WXUNUSED(event)) {
  SaveMSP();
  SetFocus();
}
