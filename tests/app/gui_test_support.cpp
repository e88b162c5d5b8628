#include "gui_test_support.h"

#include <unistd.h>
#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>

#include "app/MessageBox.h"

void SettleEvents() {
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxYield();
    wxTheApp->ProcessIdle();
  }
}

bool WaitUntil(const std::function<bool()>& done, double seconds) {
  wxStopWatch watch;
  while (!done()) {
    if (watch.Time() > seconds * 1000) return false;
    wxYield();
    wxMilliSleep(5);
  }
  return true;
}

bool FocusTopLevel(const wxString& title) {
  // --sync on the search waits until the window is mapped, on windowfocus until it has the focus;
  // the time limit turns a window that never comes into a failure instead of a hang.
  const std::string command = "timeout 20 xdotool search --sync --all --onlyvisible --pid " +
                              std::to_string(getpid()) + " --name '^" + title.utf8_string() +
                              "$' windowfocus --sync >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

int ExpectMessageBox::OnInvoked(wxMessageDialog* dlg) const {
  EXPECT_EQ(dlg->GetCaption(), caption_);
  // The boxes shown through ShowMessageBox wrap their long lines.
  if (dlg->GetMessage() != message_) {
    EXPECT_EQ(dlg->GetMessage(), WrapForBox(message_));
  }
  const long kButtonsAndIcon = wxOK | wxCANCEL | wxYES_NO | wxICON_MASK;
  EXPECT_EQ(dlg->GetMessageDialogStyle() & kButtonsAndIcon, style_);
  if (also_) also_(dlg);
  return wxID_OK;
}
