#pragma once
// When the progress box of an open shows, and what: nothing until the open has taken `delay_ms`,
// then the share of the bytes read in thousandths, each new step once, so that a quick open never
// flashes a box and a long one redraws it at most a thousand times.
#include <cstdint>

class ProgressSteps {
 public:
  static constexpr int kSteps = 1000;

  explicit ProgressSteps(long delay_ms = 500) : delay_ms_(delay_ms) {}

  // The step (0..kSteps-1) to show now that `bytes_read` of `bytes_total` are read after
  // `elapsed_ms`, or -1 when there is nothing new to show.
  int StepToShow(long elapsed_ms, int64_t bytes_read, int64_t bytes_total);

  // True once a step has been shown: the box exists and must be closed at the end.
  bool started() const { return shown_step_ >= 0; }

 private:
  long delay_ms_;
  int shown_step_ = -1;
};
