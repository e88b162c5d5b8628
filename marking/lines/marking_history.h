#pragma once
// Undo and redo of the marks. The history keeps whole copies of the lines, one per change (a key
// that moved an end point, a whole drag, a proposal, a resumed point file), back to the marks
// the open placed. A change made after an undo drops the steps that were undone.
#include <cstddef>
#include <optional>
#include <vector>

#include "marking/volume/slice_line.h"

// What an undo or a redo brings back: the lines to put in place, and the slice to show them on
// (the one the undone or redone change was made on, so the user sees what came back).
struct MarksState {
  std::vector<SliceLine> lines;
  int slice;
};

class MarkingHistory {
 public:
  // The oldest steps are forgotten beyond this many; each holds at most kMaxMarkedSlices lines.
  static constexpr size_t kMaxSteps = 10000;

  // Starts a new history (a volume just opened) whose first state is lines[0..count-1], shown on
  // `slice`; nothing can be undone or redone.
  void Start(const SliceLine* lines, int count, int slice);
  // Forgets everything (nothing is loaded).
  void Clear();

  // Records lines[0..count-1], just changed on `slice`, as a new step, unless they are the
  // current state already (a key at a bound moves nothing). Drops the steps an undo took back.
  // Returns true when a step was added; does nothing before Start.
  bool Record(const SliceLine* lines, int count, int slice);

  bool CanUndo() const { return current_ > 0; }
  bool CanRedo() const { return current_ + 1 < states_.size(); }

  // Steps back to the state before the last change, or forward to the next undone one; nothing
  // (and no change) when there is none.
  std::optional<MarksState> Undo();
  std::optional<MarksState> Redo();

 private:
  struct Step {
    std::vector<SliceLine> lines;  // the marks after the change
    int slice;                     // where the change was made
  };
  std::vector<Step> states_;  // states_[0] is the open's; empty before Start
  size_t current_ = 0;        // the state on screen
};
