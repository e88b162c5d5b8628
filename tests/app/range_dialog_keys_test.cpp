// The range dialog shown modally for real and driven with real key presses through the X server,
// from inside its own modal loop.
#include <wx/app.h>
#include <wx/uiaction.h>

#include <vector>

#include "app/MarkingGlobals.h"
#include "loaded_volume_fixture.h"
#include "screen_grab.h"

namespace {

const wxChar kRangeTitle[] = wxT("Step 3: Select range to be marked");

class RangeDialogKeysTest : public LoadedVolumeTest {
 protected:
  void SetUp() override {
    LoadedVolumeTest::SetUp();
    OpenDefaultVolume();
  }

  // Shows the dialog modally; `drive` runs inside its modal loop once the dialog has the X focus
  // and must end the loop. Returns the modal result.
  int RunDialog(const std::function<void(BasicDialog&)>& drive) {
    BasicDialog dialog(frame, -1, wxT("Choose range"), wxPoint(0, 0), wxDefaultSize,
                       wxDEFAULT_DIALOG_STYLE);
    dialog.Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
      keys_received.push_back(event.GetKeyCode());
      event.Skip();  // on to the dialog's own handler
    });
    bool driven = false;
    dialog.CallAfter([&] {
      if (FocusTopLevel(kRangeTitle)) drive(dialog);
      driven = true;
      if (dialog.IsModal()) dialog.EndModal(wxID_ABORT);  // a failed drive must not hang
    });
    const int result = dialog.ShowModal();
    EXPECT_TRUE(driven);
    return result;
  }

  // Presses a real key and waits until the dialog has handled it.
  ::testing::AssertionResult Press(int key) {
    const size_t before = keys_received.size();
    simulator_.Char(key);
    if (!WaitUntil([&] { return keys_received.size() > before; })) {
      return ::testing::AssertionFailure() << "key " << key << " never reached the dialog";
    }
    wxYield();
    return ::testing::AssertionSuccess();
  }

  // The preview as shown, read back from its bitmap.
  static wxImage Preview(const BasicDialog& dialog) {
    return dialog.RangeBitmap->GetBitmap().ConvertToImage();
  }

  static bool RowIs(const wxImage& image, int row, unsigned char r, unsigned char g) {
    for (int c = 0; c < image.GetWidth(); ++c) {
      if (image.GetRed(c, row) != r || image.GetGreen(c, row) != g || image.GetBlue(c, row) != 0)
        return false;
    }
    return true;
  }

  std::vector<int> keys_received;
  wxUIActionSimulator simulator_;
};

// Each prompt, as GTK draws it in its own bold face, lies whole inside the dialog.
TEST_F(RangeDialogKeysTest, BothPromptsAreShownWhole) {
  RunDialog([this](BasicDialog& dialog) {
    const auto expect_whole = [&dialog] {
      wxStaticText* prompt = dialog.PromptText;
      prompt->InvalidateBestSize();
      const int needed = prompt->GetBestSize().x;
      EXPECT_GE(prompt->GetSize().x, needed) << prompt->GetLabel();
      EXPECT_LE(prompt->GetPosition().x + needed, dialog.GetClientSize().x) << prompt->GetLabel();
    };
    expect_whole();
    ASSERT_TRUE(Press(WXK_RETURN));
    ASSERT_EQ(dialog.stage, 2);
    expect_whole();
    ASSERT_TRUE(Press(WXK_RETURN));
  });
}

TEST_F(RangeDialogKeysTest, ArrowsMoveTheRowsByTwoWithinTheSliceAndEnterTwiceEnds) {
  const int result = RunDialog([this](BasicDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), kRangeTitle);
    const int nrows = dialog.slice_image->nrows;
    ASSERT_EQ(nrows, kYSize);
    EXPECT_EQ(minslice, nrows / 4);
    EXPECT_EQ(maxslice, nrows / 2);
    EXPECT_TRUE(RowIs(Preview(dialog), minslice, 255, 255));

    ASSERT_TRUE(Press(WXK_DOWN));
    EXPECT_EQ(minslice, nrows / 4 + 2);
    for (int i = 0; i < nrows / 8 + 2; ++i) ASSERT_TRUE(Press(WXK_UP));
    EXPECT_EQ(minslice, 0);  // stops at the top
    EXPECT_TRUE(RowIs(Preview(dialog), 0, 255, 255));

    ASSERT_TRUE(Press(WXK_RETURN));
    EXPECT_EQ(dialog.stage, 2);
    EXPECT_EQ(dialog.PromptText->GetLabel(),
              wxT("Choose LAST (bottom) slice using the arrow keys and press Enter"));
    EXPECT_TRUE(RowIs(Preview(dialog), maxslice, 255, 0));
    for (int i = 0; i < nrows / 4 + 2; ++i) ASSERT_TRUE(Press(WXK_DOWN));
    EXPECT_EQ(maxslice, nrows - 2);  // stops two rows above the end from an even start
    const wxImage preview = Preview(dialog);
    EXPECT_TRUE(RowIs(preview, 0, 255, 255));
    EXPECT_TRUE(RowIs(preview, nrows - 2, 255, 0));
    EXPECT_FALSE(RowIs(preview, nrows / 2, 255, 0));  // the old red row is grey again

    dialog.SlicesSpin->SetValue(7);
    ASSERT_TRUE(Press(WXK_RETURN));
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(number_of_slices, 7);
  EXPECT_EQ(minslice, 0);
  EXPECT_EQ(maxslice, kYSize - 2);
}

// The preview reaches the screen exactly as drawn (GTK dims a disabled picture), markers included.
TEST_F(RangeDialogKeysTest, PreviewReachesTheScreenAtFullBrightness) {
  RunDialog([&](BasicDialog& dialog) {
    ASSERT_TRUE(Press(WXK_RETURN));  // stage 2: the red row is drawn too
    wxMilliSleep(100);
    wxYield();
    wxString first;
    EXPECT_EQ(ScreenMismatches(dialog.RangeBitmap, Preview(dialog), dialog.RangeView, &first), 0)
        << first.utf8_str();
  });
}

TEST_F(RangeDialogKeysTest, EscapeAndKeypadKeysDoNothing) {
  const int result = RunDialog([this](BasicDialog& dialog) {
    const int start = minslice;
    for (int key : {int(WXK_ESCAPE), int(WXK_NUMPAD_DOWN), int(WXK_NUMPAD_UP),
                    int(WXK_NUMPAD_ENTER), int(WXK_TAB)}) {
      SCOPED_TRACE(key);
      ASSERT_TRUE(Press(key));
      EXPECT_TRUE(dialog.IsModal());
      EXPECT_EQ(dialog.stage, 1);
      EXPECT_EQ(minslice, start);
    }
    // Up and Down act once each even while the spin control has the focus.
    dialog.SlicesSpin->SetFocus();
    wxYield();
    ASSERT_TRUE(Press(WXK_DOWN));
    EXPECT_EQ(minslice, start + 2);
    EXPECT_EQ(dialog.SlicesSpin->GetValue(), 5);
    dialog.Close();  // as the close box does
  });
  EXPECT_NE(result, 0);
}

}  // namespace
