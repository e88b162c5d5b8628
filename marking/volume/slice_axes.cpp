/*
 * Maps between a marked slice's (column, row, slice) positions and voxel positions of the volume
 * as stored. Each of the three runs names a stored axis and whether it is counted backwards. The
 * fixed orientations and SliceAxesFromAnatomy build these runs. The size and mapping functions
 * index stored.size and xyz by each run's axis, so they need runs that IsValidSliceAxes accepts.
 */
#include "marking/volume/slice_axes.h"

namespace {

// Flips a reversed run about the axis's ends: with size 10, v = 0 maps to 9 and v = 2.5 to 6.5. A
// forward run passes v through. Flipping twice gives v back, which StoredToSlice relies on.
double RunToStored(AxisRun run, StoredSize stored, double v) {
  return run.reversed ? static_cast<double>(stored.size[run.axis]) - 1.0 - v : v;
}

}  // namespace

SliceAxes SagittalSliceAxes() {
  return SliceAxes{{kAxisZ, false}, {kAxisX, false}, {kAxisY, false}};
}

SliceAxes AxialSliceAxes() {
  return SliceAxes{{kAxisX, true}, {kAxisY, false}, {kAxisZ, true}};
}

SliceAxes CoronalSliceAxes() {
  return SliceAxes{{kAxisX, true}, {kAxisZ, true}, {kAxisY, false}};
}

// Sagittal, and any value outside the three named ones, falls past the switch to the sagittal
// runs.
SliceAxes SliceAxesFor(Orientation orientation) {
  switch (orientation) {
    case Orientation::kAxial:
      return AxialSliceAxes();
    case Orientation::kCoronal:
      return CoronalSliceAxes();
    case Orientation::kSagittal:
      break;
  }
  return SagittalSliceAxes();
}

const char* OrientationName(Orientation orientation) {
  switch (orientation) {
    case Orientation::kAxial:
      return "axial";
    case Orientation::kCoronal:
      return "coronal";
    case Orientation::kSagittal:
      break;
  }
  return "sagittal";
}

SliceAxes SliceAxesFromAnatomy(const AnatomicalAxes& anatomy) {
  // The run along a body axis, forwards when the stored axis already grows the wanted way.
  auto run_along = [&anatomy](int body_axis, bool want_toward_positive) {
    for (int axis = kAxisX; axis <= kAxisZ; ++axis) {
      const StoredAxisDirection& d = anatomy.stored[axis];
      // The run is reversed exactly when the stored axis points the other way along its body axis
      // than wanted. Columns want the positive direction of left-right; rows and slices want the
      // negative direction of back-front and foot-head.
      if (d.body_axis == body_axis) return AxisRun{axis, d.toward_positive != want_toward_positive};
    }
    return AxisRun{-1, false};  // not a matched anatomy; IsValidSliceAxes says so
  };
  return SliceAxes{run_along(kBodyLeftRight, true), run_along(kBodyBackFront, false),
                   run_along(kBodyFootHead, false)};
}

// Rejects the axis -1 that an unmatched body axis leaves, and any stored axis named twice.
bool IsValidSliceAxes(const SliceAxes& axes) {
  const int a = axes.column.axis, b = axes.row.axis, c = axes.slice.axis;
  auto in_range = [](int v) { return v >= kAxisX && v <= kAxisZ; };
  return in_range(a) && in_range(b) && in_range(c) && a != b && b != c && a != c;
}

int SliceColumns(const SliceAxes& axes, StoredSize stored) { return stored.size[axes.column.axis]; }
int SliceRows(const SliceAxes& axes, StoredSize stored) { return stored.size[axes.row.axis]; }
int SliceCount(const SliceAxes& axes, StoredSize stored) { return stored.size[axes.slice.axis]; }

void SliceToStored(const SliceAxes& axes, StoredSize stored, double col, double row, double slice,
                   double xyz[3]) {
  // Each coordinate goes into the slot its run names, so with the sagittal runs (col, row, slice)
  // lands as xyz = (row, slice, col).
  xyz[axes.column.axis] = RunToStored(axes.column, stored, col);
  xyz[axes.row.axis] = RunToStored(axes.row, stored, row);
  xyz[axes.slice.axis] = RunToStored(axes.slice, stored, slice);
}

void StoredToSlice(const SliceAxes& axes, StoredSize stored, const double xyz[3], double* col,
                   double* row, double* slice) {
  // A reversed run is its own inverse.
  *col = RunToStored(axes.column, stored, xyz[axes.column.axis]);
  *row = RunToStored(axes.row, stored, xyz[axes.row.axis]);
  *slice = RunToStored(axes.slice, stored, xyz[axes.slice.axis]);
}
