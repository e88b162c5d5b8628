/*
 * Checks ComputeDisplayWindow, which turns a robust maximum M and contrast and brightness steps
 * into the window ends f1 and f2. It is tested three ways: against a table at M = 200, against
 * hand-worked edge values, and against floating formulas truncated toward zero for every M from 0
 * to 255 with equal steps from -5 to 5.
 */
#include "marking/volume/display_window.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DisplayWindow, TableForRobustMax200) {
  struct Row {
    int contrast, f1, brightness, f2;
  };
  // By the formulas checked below, f1 = M/20 * (1 + contrast) and f2 = 0.8*M - M/10 * brightness,
  // so at M = 200 contrast 1 gives 10*2 = 20 and brightness -5 gives 160 + 100 = 260.
  const Row rows[] = {{-5, -40, -5, 260}, {0, 10, 0, 160}, {1, 20, 1, 140}, {5, 60, 5, 60}};
  for (const Row& row : rows) {
    const DisplayWindow w = ComputeDisplayWindow(200, row.contrast, row.brightness);
    EXPECT_EQ(w.f1, row.f1) << "contrast " << row.contrast;
    EXPECT_EQ(w.f2, row.f2) << "brightness " << row.brightness;
  }
}

TEST(DisplayWindow, EdgeRowsTruncateTowardZero) {
  // M = 255: f1 = -4*255/20 = -51 (not -51.0 rounded down further), f2 = 13*255/10 = 331.
  EXPECT_EQ(ComputeDisplayWindow(255, -5, -5).f1, -51);
  EXPECT_EQ(ComputeDisplayWindow(255, -5, -5).f2, 331);
  // M = 19: -4*19/20 = -3.8 -> -3 toward zero, 6*19/20 = 5.7 -> 5.
  EXPECT_EQ(ComputeDisplayWindow(19, -5, 0).f1, -3);
  EXPECT_EQ(ComputeDisplayWindow(19, 5, 0).f1, 5);
  // Contrast 5 with brightness 5 gives equal ends: 0.3 * M truncated.
  const DisplayWindow equal = ComputeDisplayWindow(255, 5, 5);
  EXPECT_EQ(equal.f1, 76);
  EXPECT_EQ(equal.f2, 76);
  // M = 0 (an all-black volume) gives an empty window at 0.
  EXPECT_EQ(ComputeDisplayWindow(0, -5, 5).f1, 0);
  EXPECT_EQ(ComputeDisplayWindow(0, -5, 5).f2, 0);
}

TEST(DisplayWindow, IntegerFormAgreesWithFloatingFormOverWholeRange) {
  for (int m = 0; m <= 255; ++m) {
    for (int step = -5; step <= 5; ++step) {
      const DisplayWindow w = ComputeDisplayWindow(m, step, step);
      // Contrast and brightness share one step here, so only the diagonal is covered. It includes
      // step 5, where both ends meet at 0.3*M, which the ASSERT_LE below relies on.
      ASSERT_EQ(w.f1, static_cast<int>(std::trunc(m / 20.0 + step * (m / 20.0))))
          << "M " << m << " contrast " << step;
      ASSERT_EQ(w.f2, static_cast<int>(std::trunc(0.8 * m - (m / 10.0) * step)))
          << "M " << m << " brightness " << step;
      ASSERT_LE(w.f1, w.f2);
    }
  }
}

}  // namespace
