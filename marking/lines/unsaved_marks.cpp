#include "marking/lines/unsaved_marks.h"

#include <cstddef>

namespace {

bool SameLine(const SliceLine& a, const SliceLine& b) {
  return a.upper_col == b.upper_col && a.upper_row == b.upper_row && a.lower_col == b.lower_col &&
         a.lower_row == b.lower_row && a.slice == b.slice;
}

}  // namespace

void SavedMarks::Remember(const SliceLine* lines, int count) {
  lines_.assign(lines, lines + count);
}

bool SavedMarks::Unsaved(bool loaded, const SliceLine* lines, int count) const {
  if (!loaded) return false;
  if (static_cast<size_t>(count) != lines_.size()) return true;
  for (int i = 0; i < count; ++i) {
    if (!SameLine(lines[i], lines_[i])) return true;
  }
  return false;
}
