#pragma once
// Which axes of the volume as stored run along a marked slice. A marked slice is a plane of the
// stored volume: its columns run along one stored axis, its rows along another, and the slices
// along the third, each forwards or reversed. The marked point (col, row) on slice s is then one
// voxel of the volume as stored, which is what the point file records, whatever the orientation.
//
// The orientations the user can choose are such mappings: a volume used as read ("Sagittal") is
// cut at y with columns along z and rows along x; an axial volume re-sliced into sagittal order is
// cut at z (reversed) with columns along x (reversed) and rows along y; a coronal one is cut at y.
// A volume whose header knows its anatomy gets its mapping from that (SliceAxesFromAnatomy).

#include "imagecore/anatomical_axes.h"

enum StoredAxis { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };

struct AxisRun {
  int axis;       // a StoredAxis
  bool reversed;  // true when index 0 of the run is the stored axis's last voxel
};

struct SliceAxes {
  AxisRun column;
  AxisRun row;
  AxisRun slice;
};

// Sizes of the volume as stored: x, y, z.
struct StoredSize {
  int size[3];
};

// The plane a volume was acquired in, as the user answers the orientation question when the header
// does not say; the question offers them in this order.
enum class Orientation { kSagittal = 0, kAxial = 1, kCoronal = 2 };

// The runs of a volume acquired in `orientation`: one of the three below.
SliceAxes SliceAxesFor(Orientation orientation);
// Its name in lower case: "sagittal", "axial" or "coronal".
const char* OrientationName(Orientation orientation);

// Column, row and slice runs of the volume used as read: (col, row, slice) = (z, x, y).
SliceAxes SagittalSliceAxes();
// Of an axial volume re-sliced into sagittal order: (col, row, slice) = (X-1-x, y, Z-1-z).
SliceAxes AxialSliceAxes();
// Of a coronal volume, cut at y into the same axial sections: (col, row, slice) = (X-1-x, Z-1-z, y).
// Taken as read like an axial one: x towards the patient's left, y (as read) from the top of the
// head down, z from the back to the front.
SliceAxes CoronalSliceAxes();

// The runs that show a volume of known anatomy as the axial choice shows an Analyze volume: each
// marked slice an axial section with columns from the patient's left to right, rows from front to
// back and slices from the top of the head down. (The axial choice takes an Analyze volume as
// stored with x towards the left, y towards the front and z upwards, and the import turns its rows
// upside down; its runs above then give exactly these directions.) So the picture's left edge is
// the patient's left and its top edge the front, whatever order the file stores.
SliceAxes SliceAxesFromAnatomy(const AnatomicalAxes& anatomy);

// True when the three runs name three different axes.
bool IsValidSliceAxes(const SliceAxes& axes);

// Number of columns and rows of a marked slice, and number of slices.
int SliceColumns(const SliceAxes& axes, StoredSize stored);
int SliceRows(const SliceAxes& axes, StoredSize stored);
int SliceCount(const SliceAxes& axes, StoredSize stored);

// The stored voxel (x, y, z) of the point (col, row) on slice `slice`. Fractional positions are
// carried through (a reversed run maps v to size - 1 - v).
void SliceToStored(const SliceAxes& axes, StoredSize stored, double col, double row, double slice,
                   double xyz[3]);
// The inverse: the (col, row, slice) of a stored voxel position.
void StoredToSlice(const SliceAxes& axes, StoredSize stored, const double xyz[3], double* col,
                   double* row, double* slice);
