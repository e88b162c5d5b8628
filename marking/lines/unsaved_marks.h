#pragma once
// Whether the marks hold work that would be lost: the lines as they were last saved (or as the
// open placed them, when nothing has been saved yet) are remembered, and the marks are unsaved
// while they differ. Moving a line away and back again therefore loses nothing.
#include <vector>

#include "marking/volume/slice_line.h"

class SavedMarks {
 public:
  // Remembers lines[0..count-1] as the state that is safe to lose (just opened or just saved).
  void Remember(const SliceLine* lines, int count);
  // True while a volume is loaded and lines[0..count-1] differ from what was remembered (in an
  // end point's column or row, a slice's y, or the number of slices).
  bool Unsaved(bool loaded, const SliceLine* lines, int count) const;

 private:
  std::vector<SliceLine> lines_;
};
