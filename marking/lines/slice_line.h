#pragma once
// One marked line on a y-slice: its upper end point lies on row 0, its lower end point on the
// slice's last row; only the columns move. An end point (col, row) on slice y is the voxel
// (x = row, y, z = col) of the volume in sagittal order.

struct SliceLine {
  double upper_col;  // column of the upper end point
  double upper_row;  // always 0.0
  double lower_col;  // column of the lower end point
  double lower_row;  // always nrows - 1 of the slice image
  int slice;         // the volume's y of the slice (the index given to GetYSlice)
};

// The marking state holds at most this many lines and slice images.
constexpr int kMaxMarkedSlices = 20;
