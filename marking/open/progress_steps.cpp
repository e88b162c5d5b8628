/*
 * Picks the progress step to show, silent until the delay passes, each step once.
 */
#include "marking/open/progress_steps.h"

#include <algorithm>

int ProgressSteps::StepToShow(long elapsed_ms, int64_t bytes_read, int64_t bytes_total) {
  if (!started() && elapsed_ms < delay_ms_) return -1;
  int step = 0;
  if (bytes_total > 0) {
    const int64_t read = std::clamp<int64_t>(bytes_read, 0, bytes_total);
    // 500 of 1000 bytes gives 500 * 999 / 1000 = 499.
    step = static_cast<int>(read * (kSteps - 1) / bytes_total);
  }
  if (step == shown_step_) return -1;
  shown_step_ = step;
  return step;
}
