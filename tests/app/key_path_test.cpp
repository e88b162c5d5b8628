// Real key presses, sent through the X server, reach OnChar: after start-up, after the about box
// and after a click on a button, which hands the focus back to the slice view; a number typed
// into a spin control stays there. L starts an open
// even with nothing loaded, so each L here has its file dialog answered with Cancel.
#include <wx/app.h>
#include <wx/uiaction.h>

#include <string>

#include "main_frame_fixture.h"

namespace {

class KeyPathTest : public MainFrmTest {
 protected:
  void SetUp() override {
    MainFrmTest::SetUp();
    RecordCharEvents();
    ASSERT_TRUE(FocusTopLevel("Dorvane"));
  }

  // Presses and releases a real key, then waits until OnChar has seen one more key.
  ::testing::AssertionResult PressMarkingKey(int key, int modifiers = wxMOD_NONE) {
    const size_t before = chars_received.size();
    simulator_.Char(key, modifiers);
    if (!WaitUntil([&] { return chars_received.size() > before; })) {
      return ::testing::AssertionFailure() << "key " << key << " never reached OnChar";
    }
    return ::testing::AssertionSuccess();
  }

  // A real click in the middle of a control (or at `offset` within it).
  void ClickAt(wxWindow* control, wxPoint offset) {
    const wxRect rect = control->GetScreenRect();
    const wxPoint at = offset == wxDefaultPosition ? rect.GetPosition() + rect.GetSize() / 2
                                                   : rect.GetPosition() + offset;
    simulator_.MouseMove(at);
    wxYield();
    simulator_.MouseClick();
  }

  // A real click on a button; returns once its handler has run. The handler hands the focus back
  // to the frame, so the button does not keep it.
  void ClickButton(wxWindow* button) {
    bool clicked = false;
    auto note_click = [&clicked](wxCommandEvent& event) {
      clicked = true;
      event.Skip();
    };
    button->Bind(wxEVT_BUTTON, note_click);
    ClickAt(button, wxDefaultPosition);
    const bool handled = WaitUntil([&clicked] { return clicked; });
    button->Unbind(wxEVT_BUTTON, note_click);
    ASSERT_TRUE(handled) << "the click did not reach " << button->GetName().utf8_string();
  }

  // A real click into a spin control's text, which under GTK gives it the focus.
  void ClickIntoSpin(wxWindow* spin, wxPoint offset) {
    ClickAt(spin, offset);
    ASSERT_TRUE(WaitUntil([spin] {
      const wxWindow* focus = wxWindow::FindFocus();
      return focus != nullptr && (focus == spin || focus->GetParent() == spin);
    })) << "the click did not focus "
        << spin->GetName().utf8_string();
  }

  wxUIActionSimulator simulator_;
};

TEST_F(KeyPathTest, MarkingKeysReachOnCharAfterStartUp) {
  const struct {
    int key;
    int modifiers;
    int code;  // as OnChar sees it: letters come in upper case
  } keys[] = {
      {'l', wxMOD_NONE, 'L'},
      {'l', wxMOD_SHIFT, 'L'},
      {'a', wxMOD_NONE, 'A'},
      {'s', wxMOD_NONE, 'S'},
      {'z', wxMOD_NONE, 'Z'},
      {'x', wxMOD_NONE, 'X'},
      {'a', wxMOD_SHIFT, 'A'},
      {WXK_LEFT, wxMOD_NONE, WXK_LEFT},
      {WXK_RIGHT, wxMOD_NONE, WXK_RIGHT},
      {WXK_RETURN, wxMOD_NONE, WXK_RETURN},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(testing::Message() << "key " << k.key << " modifiers " << k.modifiers);
    if (k.code == 'L') {
      wxTEST_DIALOG(ASSERT_TRUE(PressMarkingKey(k.key, k.modifiers)),
                    wxExpectModal<wxFileDialog>(wxEmptyString, wxID_CANCEL));
    } else {
      ASSERT_TRUE(PressMarkingKey(k.key, k.modifiers));
    }
    EXPECT_EQ(chars_received.back(), k.code);
  }
}

TEST_F(KeyPathTest, OtherKeysAndShortcutsKeepTheirUsualWay) {
  // Each is followed by a marking key: once that arrives, the one before it would have too.
  simulator_.Char('q');
  ASSERT_TRUE(PressMarkingKey('a'));
  simulator_.Char('s', wxMOD_CONTROL);
  ASSERT_TRUE(PressMarkingKey('x'));
  EXPECT_EQ(chars_received, (std::vector<int>{'A', 'X'}));
}

TEST_F(KeyPathTest, LWithNothingLoadedShowsTheRealFileDialog) {
  bool answered = false;
  // Runs inside the file dialog's modal loop: the real dialog is on screen; Escape cancels it.
  frame->CallAfter([this, &answered] {
    answered = FocusTopLevel("Choose a file");
    simulator_.Char(WXK_ESCAPE);
  });
  ASSERT_TRUE(PressMarkingKey('l'));
  ASSERT_TRUE(WaitUntil([&answered] { return answered; })) << "the file dialog never showed";
  EXPECT_FALSE(frame->WxOpenFileDialog1->IsShown());
  EXPECT_EQ(frame->loaded, 0);
  EXPECT_EQ(chars_received, (std::vector<int>{'L'})) << "the Escape for the dialog reached OnChar";
}

TEST_F(KeyPathTest, MarkingKeysReachOnCharAfterTheAboutBox) {
  const int about = frame->GetMenuBar()->FindMenuItem("Help", "About Dorvane");
  ASSERT_NE(about, wxNOT_FOUND);
  bool answered = false;
  // Runs inside the about box's modal loop: dismiss the real box with a real Enter.
  frame->CallAfter([this, &answered] {
    answered = FocusTopLevel("About");
    simulator_.Char(WXK_RETURN);
  });
  frame->ProcessCommand(about);
  ASSERT_TRUE(answered);
  EXPECT_TRUE(chars_received.empty()) << "the Enter for the box reached OnChar";
  // The box took the X focus with it; a window manager would give it back to the frame.
  ASSERT_TRUE(FocusTopLevel("Dorvane"));
  ASSERT_TRUE(PressMarkingKey('s'));
  EXPECT_EQ(chars_received, (std::vector<int>{'S'}));
}

TEST_F(KeyPathTest, MarkingKeysReachOnCharAfterAButtonClick) {
  for (wxWindow* button :
       {static_cast<wxWindow*>(frame->WxButton1), static_cast<wxWindow*>(frame->NextButton),
        static_cast<wxWindow*>(frame->SaveButton)}) {
    SCOPED_TRACE(button->GetName().utf8_string());
    chars_received.clear();
    ClickButton(button);
    // The handler gives the focus back to the frame, which must not pass it on to the next
    // control: after Save MSP that is a spin control, which would keep the keys from OnChar.
    EXPECT_EQ(wxWindow::FindFocus(), frame->WxScrolledWindow1);
    ASSERT_TRUE(PressMarkingKey('z'));
    EXPECT_EQ(chars_received, (std::vector<int>{'Z'}));
  }
}

TEST_F(KeyPathTest, NumberTypedIntoASpinControlStaysThere) {
  // Inside the text field, past the padding of its frame.
  ClickIntoSpin(frame->ContrastSpin, wxPoint(15, frame->ContrastSpin->GetSize().y / 2));
  simulator_.Char('a', wxMOD_CONTROL);  // select the text
  simulator_.Char('-');
  simulator_.Char('4');
  simulator_.Char(WXK_LEFT);
  simulator_.Char(WXK_RIGHT);
  simulator_.Char(WXK_RETURN);
  ASSERT_TRUE(WaitUntil([this] { return frame->ContrastSpin->GetValue() == -4; }))
      << "value " << frame->ContrastSpin->GetValue();
  // Leaving the spin control, the marking keys work again; none of the typing reached OnChar.
  ClickButton(frame->WxButton1);
  ASSERT_TRUE(PressMarkingKey('a'));
  EXPECT_EQ(chars_received, (std::vector<int>{'A'}));
}

}  // namespace

TEST_F(MainFrmTest, OnCharConsumesEveryKey) {
  for (int code : {int('a'), int('A'), int('q'), int(WXK_LEFT), int(WXK_RETURN), int('l')}) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = code;
    key.SetEventObject(frame);
    if (code == 'l') {
      wxTEST_DIALOG(EXPECT_TRUE(frame->GetEventHandler()->ProcessEvent(key)),
                    wxExpectModal<wxFileDialog>(wxEmptyString, wxID_CANCEL));
    } else {
      EXPECT_TRUE(frame->GetEventHandler()->ProcessEvent(key)) << code;
    }
    EXPECT_FALSE(key.GetSkipped()) << code;
  }
}
