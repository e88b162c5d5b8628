// Moving an end point with the mouse: which end a press grabs, and where a drag puts it.
#include "marking/lines/line_drag.h"

#include <gtest/gtest.h>

namespace {

TEST(LineDrag, APressNearAnEndPointGrabsIt) {
  // A line from column 89 (row 0) to column 90 (row 255).
  const SliceLine line{89, 0, 90, 255, 64};
  struct Case {
    double zoom;
    int x, y;
    GrabbedEnd want;
  };
  const Case cases[] = {
      {1.0, 89, 0, GrabbedEnd::kUpper},    {1.0, 89 + 8, 8, GrabbedEnd::kUpper},
      {1.0, 89 - 9, 0, GrabbedEnd::kNone}, {1.0, 89, 9, GrabbedEnd::kNone},
      {1.0, 90, 255, GrabbedEnd::kLower},  {1.0, 84, 250, GrabbedEnd::kLower},
      {1.0, 90, 128, GrabbedEnd::kNone},  // the middle of the line is no end point
      {2.0, 178, 3, GrabbedEnd::kUpper},   {2.0, 180, 510, GrabbedEnd::kLower},
      {2.0, 89, 0, GrabbedEnd::kNone},      // where column 89 would be at zoom 1
      {1.5, 135, 382, GrabbedEnd::kLower},  // 1.5 * 90 = 135, 1.5 * 255 = 382.5
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GrabEndPoint(line, c.zoom, c.x, c.y), c.want)
        << "zoom " << c.zoom << " at " << c.x << "," << c.y;
  }
  // A one-row slice: both end points in one place; the upper one is taken.
  EXPECT_EQ(GrabEndPoint(SliceLine{5, 0, 5, 0, 1}, 1.0, 5, 0), GrabbedEnd::kUpper);
  // Both in reach: the nearer wins.
  const SliceLine short_line{5, 0, 6, 6, 1};
  EXPECT_EQ(GrabEndPoint(short_line, 1.0, 6, 5), GrabbedEnd::kLower);
  EXPECT_EQ(GrabEndPoint(short_line, 1.0, 5, 1), GrabbedEnd::kUpper);
}

TEST(LineDrag, DragMovesTheGrabbedEndAlongItsRowWithinTheSlice) {
  struct Case {
    GrabbedEnd end;
    double zoom;
    int x;
    double upper, lower;  // the columns after the drag
    bool changed;
  };
  const Case cases[] = {
      {GrabbedEnd::kUpper, 1.0, 70, 70, 90, true},   {GrabbedEnd::kLower, 1.0, 100, 89, 100, true},
      {GrabbedEnd::kUpper, 1.0, 89, 89, 90, false},   // no change
      {GrabbedEnd::kUpper, 1.0, -20, 0, 90, true},    // left of the picture: first column
      {GrabbedEnd::kLower, 1.0, 500, 89, 180, true},  // beyond it: last column
      {GrabbedEnd::kUpper, 2.0, 181, 91, 90, true},   // 90.5 rounds up
      {GrabbedEnd::kUpper, 2.0, 180, 90, 90, true},  {GrabbedEnd::kLower, 1.5, 150, 89, 100, true},
      {GrabbedEnd::kNone, 1.0, 10, 89, 90, false},
  };
  for (const Case& c : cases) {
    SliceLine line{89, 0, 90, 255, 64};
    EXPECT_EQ(DragEndPoint(&line, c.end, c.zoom, c.x, 181), c.changed) << c.x;
    EXPECT_EQ(line.upper_col, c.upper) << c.x;
    EXPECT_EQ(line.lower_col, c.lower) << c.x;
    EXPECT_EQ(line.upper_row, 0.0);
    EXPECT_EQ(line.lower_row, 255.0);
  }
}

}  // namespace
