#pragma once
// Helpers shared by the GUI tests: letting the toolkit run, waiting for an effect, giving a window
// the X input focus, and answering message boxes with checks of their text.
//
// Modal dialogs shown inside wxTEST_DIALOG are answered by expectations instead of being shown;
// an expectation that is not met, and any toolkit assertion, fails the current test.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/string.h>
#include <wx/toplevel.h>

#include <functional>

// Reports unmet dialog expectations as test failures rather than toolkit assertions.
class GuiTestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS GuiTestModalHook
#include <wx/testing.h>

class GuiTestModalHook : public wxTestingModalHook {
 public:
  GuiTestModalHook(const char* file, int line, const char* func)
      : wxTestingModalHook(file, line, func), file_(file), line_(line) {}

  // A dialog that no expectation answers fails the test and is cancelled instead of being shown,
  // where it would wait for a user who never comes.
  int Enter(wxDialog* dlg) override {
    const int answer = wxTestingModalHook::Enter(dlg);
    return answer == wxID_NONE ? wxID_CANCEL : answer;
  }

 protected:
  void ReportFailure(const wxString& msg) override {
    ADD_FAILURE_AT(file_, line_) << msg.utf8_string();
  }

 private:
  const char* file_;
  int line_;
};

// Runs the toolkit's pending events, idle handlers and delayed deletions a few times over.
void SettleEvents();

// Lets the toolkit run until `done` holds or `seconds` have passed; returns whether it holds.
// A generous bound that only matters when something is broken, never a measure of speed.
bool WaitUntil(const std::function<bool()>& done, double seconds = 10.0);

// Gives the visible top-level window of this process with exactly this title the X input focus
// (a window manager would do this; the test server has none). Returns false if it was not found.
bool FocusTopLevel(const wxString& title);

// Answers a message box with OK after checking its caption, text and the button and icon bits
// of its style; `also` may check more (for example what lies under the box).
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox> {
 public:
  ExpectMessageBox(const wxString& caption, const wxString& message, long style,
                   std::function<void(wxMessageDialog*)> also = nullptr)
      : caption_(caption), message_(message), style_(style), also_(std::move(also)) {}

 protected:
  int OnInvoked(wxMessageDialog* dlg) const override;

 private:
  wxString caption_;
  wxString message_;
  long style_;
  std::function<void(wxMessageDialog*)> also_;
};
