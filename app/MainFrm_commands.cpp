#include <wx/msgdlg.h>

#include <cstdlib>

#include "app/MainFrm.h"

namespace {

const wxChar kWelcomeCaption[] = wxT("Welcome to Dorvane");
const wxChar kInstructions[] = wxT(
    "INSTRUCTIONS:\n- Open the volume\n- Choose the range to be marked using UP and DOWN keys.\n"
    "- Use the keyboard to mark a slice: \n    - Keys A and S move the upper point of the line\n"
    "    - Keys Z and X  move the bottom point of the line.\n"
    "    - To change to between slices use LEFT and RIGHT keys\n"
    "    - To save the result press Enter.\n- Press L to load the next volume");

}  // namespace

void MainFrm::ShowInstructions() {
  wxMessageBox(kInstructions, kWelcomeCaption, wxOK | wxICON_INFORMATION, this);
}

// Closing never asks, not even with unsaved marks: the expert saves with Enter as they go.
void MainFrm::OnClose(wxCloseEvent& WXUNUSED(event)) {
  Destroy();
}

// Not skipped on purpose: the toolkit would move the focus back to the control that had it last,
// away from where the marking keys are read.
void MainFrm::MainFrmActivate(wxActivateEvent& WXUNUSED(event)) {}

// Ends the process at once: no close event, and the application's OnExit does not run.
void MainFrm::ExitClick(wxCommandEvent& WXUNUSED(event)) {
  std::exit(0);
}

void MainFrm::OnHelp(wxCommandEvent& WXUNUSED(event)) {
  ShowInstructions();
}

void MainFrm::About2Click(wxCommandEvent& WXUNUSED(event)) {
  wxMessageBox(wxT("Author:\nDorvane developers\n(dorvane-devel@lists.dorvane.org)"), wxT("About"),
               wxOK | wxICON_INFORMATION, this);
  SetFocus();
}
