// After a real click on a zoom or slice button, or a real change of a spin control, the marking
// keys pressed next still reach OnChar: each handler hands the focus back to the frame.
#include <wx/uiaction.h>

#include "loaded_volume_fixture.h"

namespace {

class MarkingFocusTest : public LoadedVolumeTest {
 protected:
  void SetUp() override {
    LoadedVolumeTest::SetUp();
    OpenDefaultVolume();
    RecordCharEvents();
    ASSERT_TRUE(FocusTopLevel("Dorvane"));
  }

  ::testing::AssertionResult MarkingKeyArrives(int key) {
    chars_received.clear();
    simulator_.Char(key);
    if (!WaitUntil([&] { return !chars_received.empty(); }, 5.0)) {
      const wxWindow* focus = wxWindow::FindFocus();
      return ::testing::AssertionFailure()
             << "key " << key << " never reached OnChar; focus on "
             << (focus ? focus->GetName().utf8_string() : std::string("nothing"));
    }
    return ::testing::AssertionSuccess();
  }

  // A real click at `offset` within the control (its middle by default).
  void ClickOn(wxWindow* control, wxPoint offset = wxDefaultPosition) {
    const wxRect rect = control->GetScreenRect();
    simulator_.MouseMove(offset == wxDefaultPosition ? rect.GetPosition() + rect.GetSize() / 2
                                                     : rect.GetPosition() + offset);
    wxYield();
    simulator_.MouseClick();
    SettleEvents();
  }

  wxUIActionSimulator simulator_;
};

TEST_F(MarkingFocusTest, MarkingKeysArriveAfterZoomAndSliceButtons) {
  for (wxWindow* button :
       {static_cast<wxWindow*>(frame->WxButton1), static_cast<wxWindow*>(frame->NextButton),
        static_cast<wxWindow*>(frame->WxButton3)}) {
    SCOPED_TRACE(button->GetName().utf8_string());
    const int log_lines = frame->LogMemo->GetNumberOfLines();
    ClickOn(button);
    ASSERT_TRUE(WaitUntil([&] { return frame->LogMemo->GetNumberOfLines() > log_lines; }))
        << "the click did not reach the handler";
    ASSERT_TRUE(MarkingKeyArrives('z'));
  }
  EXPECT_EQ(frame->active_slice, 1);
}

TEST_F(MarkingFocusTest, MarkingKeysArriveAfterAContrastStepTypedIntoItsSpin) {
  // Into the text field, then the spin control's own Up key: a real contrast step.
  ClickOn(frame->ContrastSpin, wxPoint(15, frame->ContrastSpin->GetSize().y / 2));
  simulator_.Char(WXK_UP);
  ASSERT_TRUE(WaitUntil([this] { return frame->ContrastSpin->GetValue() == 1; }));
  SettleEvents();
  ASSERT_TRUE(MarkingKeyArrives('a'));
  ASSERT_TRUE(MarkingKeyArrives(WXK_RIGHT));
  EXPECT_EQ(frame->active_slice, 1);
}

}  // namespace
