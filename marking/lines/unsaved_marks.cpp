/*
 * Keeps a copy of the lines at Remember and compares later lines against it.
 */
#include "marking/lines/unsaved_marks.h"

void SavedMarks::Remember(const SliceLine* lines, int count) {
  lines_.assign(lines, lines + count);
}

bool SavedMarks::Unsaved(bool loaded, const SliceLine* lines, int count) const {
  return loaded && !SameMarks(lines_, lines, count);
}
