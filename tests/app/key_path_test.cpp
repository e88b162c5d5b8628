// Real key presses, sent through the X server, reach OnChar: after start-up, after the about box
// and after a click on a button; a number typed into a spin control stays there.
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

  // A real click in the middle of a control, which under GTK gives it the focus.
  void Click(wxWindow* control, wxPoint offset = wxDefaultPosition) {
    const wxRect rect = control->GetScreenRect();
    const wxPoint at = offset == wxDefaultPosition ? rect.GetPosition() + rect.GetSize() / 2
                                                   : rect.GetPosition() + offset;
    simulator_.MouseMove(at);
    wxYield();
    simulator_.MouseClick();
    ASSERT_TRUE(WaitUntil([control] {
      const wxWindow* focus = wxWindow::FindFocus();
      return focus != nullptr && (focus == control || focus->GetParent() == control);
    })) << "the click did not focus "
        << control->GetName().utf8_string();
  }

  wxUIActionSimulator simulator_;
};

TEST_F(KeyPathTest, MarkingKeysReachOnCharAfterStartUp) {
  const struct {
    int key;
    int modifiers;
    int code;  // as OnChar sees it: letters come in upper case
  } keys[] = {
      {'a', wxMOD_NONE, 'A'},
      {'s', wxMOD_NONE, 'S'},
      {'z', wxMOD_NONE, 'Z'},
      {'x', wxMOD_NONE, 'X'},
      {'l', wxMOD_NONE, 'L'},
      {'a', wxMOD_SHIFT, 'A'},
      {WXK_LEFT, wxMOD_NONE, WXK_LEFT},
      {WXK_RIGHT, wxMOD_NONE, WXK_RIGHT},
      {WXK_RETURN, wxMOD_NONE, WXK_RETURN},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(testing::Message() << "key " << k.key << " modifiers " << k.modifiers);
    ASSERT_TRUE(PressMarkingKey(k.key, k.modifiers));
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
    Click(button);
    ASSERT_TRUE(PressMarkingKey('z'));
    EXPECT_EQ(chars_received, (std::vector<int>{'Z'}));
  }
}

TEST_F(KeyPathTest, NumberTypedIntoASpinControlStaysThere) {
  // Inside the text field, past the padding of its frame.
  Click(frame->ContrastSpin, wxPoint(15, frame->ContrastSpin->GetSize().y / 2));
  simulator_.Char('a', wxMOD_CONTROL);  // select the text
  simulator_.Char('-');
  simulator_.Char('4');
  simulator_.Char(WXK_LEFT);
  simulator_.Char(WXK_RIGHT);
  simulator_.Char(WXK_RETURN);
  ASSERT_TRUE(WaitUntil([this] { return frame->ContrastSpin->GetValue() == -4; }))
      << "value " << frame->ContrastSpin->GetValue();
  // Leaving the spin control, the marking keys work again; none of the typing reached OnChar.
  Click(frame->WxButton1);
  ASSERT_TRUE(PressMarkingKey('a'));
  EXPECT_EQ(chars_received, (std::vector<int>{'A'}));
}

}  // namespace

TEST_F(MainFrmTest, OnCharConsumesEveryKey) {
  for (int code : {int('a'), int('A'), int('q'), int(WXK_LEFT), int(WXK_RETURN), int('l')}) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = code;
    key.SetEventObject(frame);
    EXPECT_TRUE(frame->GetEventHandler()->ProcessEvent(key)) << code;
    EXPECT_FALSE(key.GetSkipped()) << code;
  }
}
