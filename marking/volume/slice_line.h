#pragma once
// One marked line on a y-slice: its upper end point lies on row 0, its lower end point on the
// slice's last row; only the columns move. An end point (col, row) on slice y is the voxel
// (x = row, y, z = col) of the volume in sagittal order.
#include <cstddef>
#include <vector>

struct SliceLine {
  double upper_col;  // column of the upper end point
  double upper_row;  // always 0.0
  double lower_col;  // column of the lower end point
  double lower_row;  // always nrows - 1 of the slice image
  int slice;         // the volume's y of the slice (the index given to GetYSlice)
};

// Two lines are the same mark when both end points and the slice's y agree.
inline bool SameLine(const SliceLine& a, const SliceLine& b) {
  return a.upper_col == b.upper_col && a.upper_row == b.upper_row && a.lower_col == b.lower_col &&
         a.lower_row == b.lower_row && a.slice == b.slice;
}

// True when lines[0..count-1] are, line by line, the marks `kept`.
inline bool SameMarks(const std::vector<SliceLine>& kept, const SliceLine* lines, int count) {
  if (static_cast<size_t>(count) != kept.size()) return false;
  for (int i = 0; i < count; ++i) {
    if (!SameLine(kept[i], lines[i])) return false;
  }
  return true;
}

// The marking state holds at most this many lines and slice images.
constexpr int kMaxMarkedSlices = 20;
