/*
 * Holds whole snapshots and the index of the one shown: Record cuts off any steps past that index
 * before appending, while Undo and Redo only move the index.
 */
#include "marking/lines/marking_history.h"

void MarkingHistory::Start(const SliceLine* lines, int count, int slice) {
  states_.assign(1, Step{std::vector<SliceLine>(lines, lines + count), slice});
  current_ = 0;
}

void MarkingHistory::Clear() {
  states_.clear();
  current_ = 0;
}

bool MarkingHistory::Record(const SliceLine* lines, int count, int slice) {
  if (states_.empty() || SameMarks(states_[current_].lines, lines, count)) return false;
  states_.resize(current_ + 1);
  states_.push_back(Step{std::vector<SliceLine>(lines, lines + count), slice});
  // Dropping the oldest step shifts every index down by one, so current_ is set from the size.
  if (states_.size() > kMaxSteps) states_.erase(states_.begin());
  current_ = states_.size() - 1;
  return true;
}

std::optional<MarksState> MarkingHistory::Undo() {
  if (!CanUndo()) return std::nullopt;
  // The slice comes from the step being left.
  const int changed_on = states_[current_].slice;
  --current_;
  return MarksState{states_[current_].lines, changed_on};
}

std::optional<MarksState> MarkingHistory::Redo() {
  if (!CanRedo()) return std::nullopt;
  ++current_;
  return MarksState{states_[current_].lines, states_[current_].slice};
}
