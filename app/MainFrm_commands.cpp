#include <wx/msgdlg.h>

#include <cstdlib>

#include "app/MainFrm.h"
#include "app/MessageBox.h"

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
  ShowMessageBox(kInstructions, kWelcomeCaption, wxOK | wxICON_INFORMATION, this);
}

// With nothing unsaved the window goes at once; with unsaved marks the user may save, discard
// or stay. A close that cannot be refused (the session ending) is never held up.
void MainFrm::OnClose(wxCloseEvent& event) {
  if (event.CanVeto() && !MayDiscardMarks(wxT("before closing Dorvane"))) {
    event.Veto();
    return;
  }
  // A close that could not ask (the session ending) keeps unsaved marks for the next start.
  if (!event.CanVeto()) KeepMarksNow();
  SaveWindowPlace();
  Destroy();
}

// Not skipped on purpose: the toolkit would move the focus back to the control that had it last,
// away from where the marking keys are read.
void MainFrm::MainFrmActivate(wxActivateEvent& WXUNUSED(event)) {}

// Ends the process at once (once unsaved marks are saved or discarded): no close event, and the
// application's OnExit does not run.
void MainFrm::ExitClick(wxCommandEvent& WXUNUSED(event)) {
  if (!MayDiscardMarks(wxT("before exiting"))) return;
  SaveWindowPlace();
  ReleaseStudyLock();  // no destructor runs
  std::exit(0);
}

void MainFrm::OnHelp(wxCommandEvent& WXUNUSED(event)) {
  ShowInstructions();
}

void MainFrm::About2Click(wxCommandEvent& WXUNUSED(event)) {
  ShowMessageBox(wxT("Author:\nDorvane developers\n(dorvane-devel@lists.dorvane.org)"),
                 wxT("About"), wxOK | wxICON_INFORMATION, this);
}
