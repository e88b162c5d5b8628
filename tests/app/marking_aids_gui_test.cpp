// The marking aids with real input: an end point dragged with the mouse, the wheel over the
// picture, the fitted plane's line read back from the screen, the automatic proposal on the
// sample phantoms, and a saved marking resumed when its volume is opened again.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "app/MarkingGlobals.h"
#include "marking/lines/fitted_plane_line.h"
#include "marking/volume/line_picture.h"
#include "marking_keys_fixture.h"
#include "screen_grab.h"

namespace {

class MarkingAidsTest : public MarkingKeysTest {
 protected:
  // Turns the wheel over the picture: `clicks` notches, away from the user when positive.
  void Wheel(int clicks) {
    ASSERT_TRUE(FocusTopLevel("Dorvane"));
    const wxPoint at = PictureOrigin() + wxPoint(10, 10);
    simulator.MouseMove(at);
    SettleEvents();
    const std::string command = std::string("xdotool click --repeat ") +
                                std::to_string(std::abs(clicks)) + (clicks > 0 ? " 4" : " 5");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    SettleEvents();
  }
};

TEST_F(MarkingAidsTest, DraggingAnEndPointMovesItAlongItsRowAndTheKeysStillWork) {
  OpenDefaultVolume();  // zoom 2: column c is drawn at picture column 2c, row r at 2r
  SliceLine& line = frame->lines[frame->active_slice];
  ASSERT_EQ(line.upper_col, kStartColumn);
  // Upper end point: from column 14 to 19.
  Drag(wxPoint(2 * kStartColumn, 1), wxPoint(2 * (kStartColumn + 5), 1));
  EXPECT_EQ(line.upper_col, kStartColumn + 5);
  EXPECT_EQ(line.lower_col, kStartColumn);
  EXPECT_EQ(YellowColumns(0), std::vector<int>{2 * (kStartColumn + 5)});
  // Lower end point, dragged far left of the picture: it stops at the first column.
  Drag(wxPoint(2 * kStartColumn, 2 * (kXSize - 1)), wxPoint(-200, 2 * (kXSize - 1)));
  EXPECT_EQ(line.lower_col, 0.0);
  // ... and far right: the last column.
  Drag(wxPoint(0, 2 * (kXSize - 1)), wxPoint(400, 2 * (kXSize - 1)));
  EXPECT_EQ(line.lower_col, kLastColumn);
  // A press on the middle of the line grabs nothing.
  Drag(wxPoint(2 * kStartColumn + 10, kXSize), wxPoint(2 * kStartColumn - 10, kXSize));
  EXPECT_EQ(line.upper_col, kStartColumn + 5);
  EXPECT_EQ(line.lower_col, kLastColumn);
  // The keys still reach the marking.
  ASSERT_TRUE(Press('a', wxMOD_NONE, 2));
  EXPECT_EQ(line.upper_col, kStartColumn + 3);
  ASSERT_TRUE(Press('Z'));
  EXPECT_EQ(line.lower_col, kLastColumn - 1);
}

TEST_F(MarkingAidsTest, TheWheelOverThePictureChangesTheSlice) {
  OpenDefaultVolume();
  ASSERT_EQ(frame->active_slice, 0);
  Wheel(-1);  // towards the user: the next slice
  EXPECT_EQ(frame->active_slice, 1);
  Wheel(-3);
  EXPECT_EQ(frame->active_slice, 4);
  Wheel(-2);  // stops at the last slice
  EXPECT_EQ(frame->active_slice, 4);
  Wheel(2);
  EXPECT_EQ(frame->active_slice, 2);
  Wheel(5);
  EXPECT_EQ(frame->active_slice, 0);
  // The keys still work after the wheel.
  ASSERT_TRUE(Press(WXK_RIGHT));
  EXPECT_EQ(frame->active_slice, 1);
}

TEST_F(MarkingAidsTest, FittedPlaneLineIsDrawnWhereThePlaneCrossesTheSliceOnScreen) {
  OpenDefaultVolume();
  // Slice 0's upper end point 6 columns right: the plane through all points leans off the marks.
  ASSERT_TRUE(Press('s', wxMOD_NONE, 6));
  ASSERT_TRUE(Press(WXK_RIGHT, wxMOD_NONE, 2));
  ASSERT_EQ(frame->active_slice, 2);
  const wxRect picture = frame->WxStaticBitmap1->GetScreenRect();

  // Off by default: no cyan on screen.
  {
    const ScreenGrab shown(picture);
    ASSERT_TRUE(shown.ok());
    for (int r = 0; r < picture.height; ++r) EXPECT_TRUE(shown.CyanColumns(r).empty()) << r;
  }
  // The columns the plane's line must take on each picture row.
  auto expect_plane_on_screen = [&](const char* when) {
    SCOPED_TRACE(when);
    SliceLine plane;
    ASSERT_TRUE(FittedPlaneLine(frame->lines, number_of_slices, frame->active_slice, &plane));
    const ScreenGrab shown(picture);
    ASSERT_TRUE(shown.ok());
    int rows_with_cyan = 0;
    for (int r = 0; r < picture.height; ++r) {
      int plane_column = -1, marked_column = -1;
      const bool on = LineColumnAtRow(plane, frame->zoom, r, picture.width, &plane_column);
      LineColumnAtRow(frame->lines[frame->active_slice], frame->zoom, r, picture.width,
                      &marked_column);
      EXPECT_EQ(shown.YellowColumns(r), std::vector<int>{marked_column}) << "row " << r;
      // Where the two lines meet, the yellow one is on top.
      const std::vector<int> want =
          on && plane_column != marked_column ? std::vector<int>{plane_column} : std::vector<int>{};
      EXPECT_EQ(shown.CyanColumns(r), want) << "row " << r;
      if (!want.empty()) ++rows_with_cyan;
    }
    EXPECT_GT(rows_with_cyan, picture.height / 2);
  };

  ASSERT_TRUE(Press('p'));
  EXPECT_TRUE(frame->show_plane);
  EXPECT_TRUE(frame->PlaneCheckBox->GetValue());
  expect_plane_on_screen("after P");

  // Updated on every key: the lower end point of this slice moves, and the plane with it.
  ASSERT_TRUE(Press('x', wxMOD_NONE, 4));
  expect_plane_on_screen("after X");

  // The check box, clicked for real, hides it and gives the keys back.
  const wxRect box = frame->PlaneCheckBox->GetScreenRect();
  simulator.MouseMove(box.GetPosition() + wxPoint(8, box.height / 2));
  SettleEvents();
  simulator.MouseClick();
  ASSERT_TRUE(WaitUntil([&] { return !frame->show_plane; }));
  SettleEvents();
  {
    const ScreenGrab shown(picture);
    for (int r = 0; r < picture.height; ++r) EXPECT_TRUE(shown.CyanColumns(r).empty()) << r;
  }
  ASSERT_TRUE(Press('P'));
  EXPECT_TRUE(frame->PlaneCheckBox->GetValue());
  expect_plane_on_screen("after the check box and P");
}

}  // namespace
