// The fitted plane's line on the slice on screen: the same plane as the save's log line, crossing
// the active slice at its first and last rows; nothing without three points off one line.
#include "marking/lines/fitted_plane_line.h"

#include <gtest/gtest.h>

#include <cmath>

#include "marking/points/plane_fit.h"
#include "marking/points/point_file.h"

namespace {

TEST(FittedPlaneLine, CrossesTheActiveSliceOnThePlaneOfTheMarks) {
  // Marks on a plane col = 50 + 0.02 row - 0.5 slice, except the middle slice, one column off.
  SliceLine lines[3];
  const int slices[3] = {10, 20, 30};
  for (int i = 0; i < 3; ++i) {
    const double s = slices[i];
    lines[i] = SliceLine{50 - 0.5 * s, 0, 50 + 0.02 * 99 - 0.5 * s, 99, slices[i]};
  }
  lines[1].upper_col += 1;
  lines[1].lower_col += 1;
  const PlaneFit fit =
      FitPlane(MarkedVoxels(lines, 3, kOrientationSagittal, MarkedVolumeSize{100, 40, 128}));
  ASSERT_EQ(fit.status, PlaneFitStatus::kFitted);
  for (int active = 0; active < 3; ++active) {
    SliceLine on;
    ASSERT_TRUE(FittedPlaneLine(lines, 3, active, &on));
    EXPECT_EQ(on.slice, slices[active]);
    EXPECT_EQ(on.upper_row, 0.0);
    EXPECT_EQ(on.lower_row, 99.0);
    // Both end points lie on the plane that the log reports (sagittal: x = row, y, z = col).
    const double* n = fit.normal;
    EXPECT_NEAR(n[0] * on.upper_row + n[1] * on.slice + n[2] * on.upper_col, fit.offset, 1e-9);
    EXPECT_NEAR(n[0] * on.lower_row + n[1] * on.slice + n[2] * on.lower_col, fit.offset, 1e-9);
  }
  // The off slice's plane line lies between its marks and its neighbours' plane.
  SliceLine middle;
  ASSERT_TRUE(FittedPlaneLine(lines, 3, 1, &middle));
  EXPECT_GT(middle.upper_col, 50 - 10.0);
  EXPECT_LT(middle.upper_col, 50 - 10.0 + 1);
}

TEST(FittedPlaneLine, NeedsThreePointsOffOneLine) {
  const SliceLine unchanged{7, 0, 7, 9, 1};
  struct Case {
    const char* what;
    std::vector<SliceLine> lines;
    int active;
  };
  const Case cases[] = {
      {"one line: two points", {{5, 0, 6, 9, 1}}, 0},
      {"three one-row lines: three points on one line",
       {{5, 0, 5, 0, 1}, {5, 0, 5, 0, 2}, {5, 0, 5, 0, 3}},
       0},
      {"two identical lines", {{5, 0, 6, 9, 1}, {5, 0, 6, 9, 1}}, 1},
      {"active slice out of range", {{5, 0, 6, 9, 1}, {5, 0, 6, 9, 2}}, 2},
      {"nothing marked", {}, 0},
  };
  for (const Case& c : cases) {
    SliceLine out = unchanged;
    EXPECT_FALSE(FittedPlaneLine(c.lines.data(), int(c.lines.size()), c.active, &out)) << c.what;
    EXPECT_EQ(out.upper_col, unchanged.upper_col) << c.what;
  }
  // Two lines on two slices give four points off one line: a plane.
  const SliceLine two[2] = {{5, 0, 6, 9, 1}, {5, 0, 6, 9, 2}};
  SliceLine out;
  ASSERT_TRUE(FittedPlaneLine(two, 2, 1, &out));
  EXPECT_NEAR(out.upper_col, 5, 1e-9);
  EXPECT_NEAR(out.lower_col, 6, 1e-9);
}

}  // namespace
