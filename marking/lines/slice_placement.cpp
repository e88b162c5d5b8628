#include "marking/lines/slice_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

MarkedRange DefaultMarkedRange(int preview_rows) {
  return MarkedRange{preview_rows / 4, preview_rows / 2, kDefaultMarkedSlices};
}

int MarkedSliceY(int minslice, int maxslice, int n, int i) {
  // Plain 64-bit doubles: extended precision lands some products just below a whole number
  // (10..93 in 20 slices would give 72 instead of 73 at i = 15).
  const double q = static_cast<double>(maxslice - minslice + 1) / n;
  return minslice + static_cast<int>(std::trunc(i * q));
}

bool MarkedSlicesDistinct(int minslice, int maxslice, int n) {
  // Steps of at least one row never truncate two slices onto one row; shorter ones always do.
  return n <= 1 || std::abs(maxslice - minslice + 1) >= n;
}

void PlaceInitialLines(SliceLine* lines, int n, int minslice, int maxslice, int ncols, int nrows) {
  for (int i = 0; i < n; ++i) lines[i].slice = MarkedSliceY(minslice, maxslice, n, i);
  CentreLines(lines, n, ncols, nrows);
}

void CentreLines(SliceLine* lines, int n, int ncols, int nrows) {
  // A one-column slice would give column -1, outside the volume; keep it on column 0.
  const double middle = std::max(0, ncols / 2 - 1);
  for (int i = 0; i < n; ++i) {
    lines[i].upper_col = middle;
    lines[i].upper_row = 0.0;
    lines[i].lower_col = middle;
    lines[i].lower_row = nrows - 1;
  }
}
