/*
 * Checks that StepToShow turns elapsed time and bytes read into a thousandths step, or -1 for
 * none. Nothing is shown before the constructor's delay, and a step already shown is not shown
 * again. Odd totals give steps inside 0..999.
 */
#include "marking/open/progress_steps.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressSteps, NothingBeforeTheDelayThenEachNewThousandthOnce) {
  ProgressSteps steps(500);
  EXPECT_EQ(steps.StepToShow(0, 0, 2000), -1);
  EXPECT_EQ(steps.StepToShow(499, 1500, 2000), -1);  // a quick open never shows the box
  EXPECT_FALSE(steps.started());
  // The expected values fit read × 999 / total rounded down: 1000 × 999 / 2000 = 499.5 gives 499,
  // 1001 gives 499 again (so -1), 1003 gives 500, and 2000 gives 999.
  EXPECT_EQ(steps.StepToShow(500, 1000, 2000), 499);  // measured: half the bytes read
  EXPECT_TRUE(steps.started());
  EXPECT_EQ(steps.StepToShow(510, 1000, 2000), -1);  // the same step is not shown again
  EXPECT_EQ(steps.StepToShow(520, 1001, 2000), -1);
  EXPECT_EQ(steps.StepToShow(530, 1003, 2000), 500);
  EXPECT_EQ(steps.StepToShow(540, 2000, 2000), 999);
}

TEST(ProgressSteps, OnceStartedItGoesOnWhateverTheClock) {
  ProgressSteps steps(500);
  // The first call is past the delay and starts the steps, so the later call at time 0 still
  // yields a step.
  EXPECT_EQ(steps.StepToShow(800, 10, 1000), 9);
  EXPECT_EQ(steps.StepToShow(0, 20, 1000), 19);
}

TEST(ProgressSteps, OddTotalsStayInRange) {
  const struct {
    int64_t read, total;
    int step;
  } cases[] = {{5, 0, 0}, {-3, 100, 0}, {150, 100, 999}, {1, 3, 333}};
  for (const auto& c : cases) {
    // With a zero delay every fresh object starts at once, so each case tests only how the step is
    // kept in range.
    ProgressSteps steps(0);
    EXPECT_EQ(steps.StepToShow(0, c.read, c.total), c.step) << c.read << "/" << c.total;
  }
}

}  // namespace
