// The marking keys pressed for real on a loaded volume: the end points stop at the slice's first
// and last column, the arrows at the first and last slice, the picture follows every press, other
// keys change nothing, and nothing acts while no volume is loaded.
#include "app/MarkingGlobals.h"
#include "marking_keys_fixture.h"

namespace {

TEST_F(MarkingKeysTest, EndPointKeysMoveOneColumnAndStopAtTheSliceEdges) {
  OpenDefaultVolume();
  const int zoom = static_cast<int>(frame->zoom);
  ASSERT_EQ(zoom, frame->zoom) << "a whole zoom keeps the picture's columns exact";
  const int lower_picture_row = zoom * (kXSize - 1);
  const struct {
    int key;
    int modifiers;
    bool upper;  // which end point the key moves
    int step;
    int bound;
  } cases[] = {
      {'a', wxMOD_NONE, true, -1, 0},
      {'a', wxMOD_SHIFT, true, -1, 0},
      {'s', wxMOD_NONE, true, +1, kLastColumn},
      {'s', wxMOD_SHIFT, true, +1, kLastColumn},
      {'z', wxMOD_NONE, false, -1, 0},
      {'z', wxMOD_SHIFT, false, -1, 0},
      {'x', wxMOD_NONE, false, +1, kLastColumn},
      {'x', wxMOD_SHIFT, false, +1, kLastColumn},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << char(k.key) << (k.modifiers ? " with shift" : ""));
    SliceLine& line = frame->lines[frame->active_slice];
    line.upper_col = line.lower_col = kStartColumn;
    double& moved = k.upper ? line.upper_col : line.lower_col;
    const double& kept = k.upper ? line.lower_col : line.upper_col;
    const int moved_row = k.upper ? 0 : lower_picture_row;

    ASSERT_TRUE(Press(k.key, k.modifiers));
    EXPECT_EQ(moved, kStartColumn + k.step);
    EXPECT_EQ(YellowColumns(moved_row), std::vector<int>{zoom * (kStartColumn + k.step)});

    // More presses than there are columns to either edge: the point stops on the edge.
    ASSERT_TRUE(Press(k.key, k.modifiers, kLastColumn - kStartColumn + 2));
    EXPECT_EQ(moved, k.bound);
    EXPECT_EQ(kept, kStartColumn);
    EXPECT_EQ(line.upper_row, 0.0);
    EXPECT_EQ(line.lower_row, kXSize - 1);
    EXPECT_EQ(YellowColumns(moved_row), std::vector<int>{zoom * k.bound});
    EXPECT_EQ(YellowColumns(k.upper ? lower_picture_row : 0),
              std::vector<int>{zoom * kStartColumn});
  }
}

TEST_F(MarkingKeysTest, ArrowsStopAtTheEndsAndEachSliceKeepsItsLine) {
  OpenDefaultVolume();
  ASSERT_EQ(number_of_slices, 5);
  ASSERT_TRUE(Press(WXK_LEFT));
  EXPECT_EQ(frame->active_slice, 0);
  EXPECT_EQ(frame->SliceNumText->GetLabel(), "Slice 1/5");

  ASSERT_TRUE(Press('s', wxMOD_NONE, 3));  // the first slice's upper point to column 17
  ASSERT_TRUE(Press(WXK_RIGHT, wxMOD_NONE, 7));
  EXPECT_EQ(frame->active_slice, 4);
  EXPECT_EQ(frame->SliceNumText->GetLabel(), "Slice 5/5");
  EXPECT_EQ(frame->WxSpinCtrl1->GetValue(), frame->lines[4].slice);
  EXPECT_EQ(YellowColumns(0), std::vector<int>{int(frame->zoom) * kStartColumn});

  ASSERT_TRUE(Press(WXK_LEFT, wxMOD_NONE, 7));
  EXPECT_EQ(frame->active_slice, 0);
  EXPECT_EQ(frame->lines[0].upper_col, kStartColumn + 3);
  EXPECT_EQ(YellowColumns(0), std::vector<int>{int(frame->zoom) * (kStartColumn + 3)});
  for (int i = 1; i < 5; ++i) EXPECT_EQ(frame->lines[i].upper_col, kStartColumn) << i;
}

TEST_F(MarkingKeysTest, OtherKeysChangeNothing) {
  OpenDefaultVolume();
  ASSERT_TRUE(Press('x', wxMOD_NONE, 2));
  const SliceLine before = frame->lines[0];
  const std::vector<int> upper_before = YellowColumns(0);
  const wxString log_before = frame->LogMemo->GetValue();
  for (int key : {int('q'), int('1'), int(' '), int(WXK_UP), int(WXK_DOWN), int(WXK_TAB)}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(FocusTopLevel("Dorvane"));
    simulator.Char(key);
    // Left on the first slice changes nothing either; once it arrives, the key before it did.
    ASSERT_TRUE(Press(WXK_LEFT));
    EXPECT_EQ(frame->active_slice, 0);
    EXPECT_EQ(frame->lines[0].upper_col, before.upper_col);
    EXPECT_EQ(frame->lines[0].lower_col, before.lower_col);
    EXPECT_EQ(YellowColumns(0), upper_before);
    EXPECT_EQ(frame->LogMemo->GetValue(), log_before);
    EXPECT_EQ(frame->ContrastSpin->GetValue(), 0);
    EXPECT_EQ(frame->BrightSpin->GetValue(), 0);
    EXPECT_EQ(frame->loaded, 1);
  }
}

TEST_F(MarkingKeysTest, NothingActsWhileNothingIsLoaded) {
  const wxString status = Status();
  {
    // With no dialog expected, a save box or a file dialog would fail the test.
    GuiTestModalHook no_dialog_expected(__FILE__, __LINE__, __func__);
    for (int key :
         {int('a'), int('s'), int('z'), int('x'), int(WXK_LEFT), int(WXK_RIGHT), int(WXK_RETURN)}) {
      ASSERT_TRUE(Press(key)) << key;
    }
  }
  EXPECT_EQ(frame->loaded, 0);
  EXPECT_EQ(frame->WxStaticBitmap1, nullptr) << "nothing was drawn";
  EXPECT_EQ(Status(), status);
  EXPECT_TRUE(frame->LogMemo->GetValue().empty());
}

TEST_F(MarkingKeysTest, LWithAVolumeLoadedReleasesItAndShowsTheFileDialog) {
  OpenDefaultVolume();
  wxTEST_DIALOG(ASSERT_TRUE(Press('l')), wxExpectModal<wxFileDialog>(wxEmptyString, wxID_CANCEL));
  EXPECT_EQ(frame->loaded, 0);
  // The keys no longer act on the old volume, whose picture stays on screen.
  const std::vector<int> shown = YellowColumns(0);
  ASSERT_TRUE(Press('a', wxMOD_NONE, 2));
  EXPECT_EQ(YellowColumns(0), shown);
}

}  // namespace
