#pragma once
// The point file: the two end points of every marked line as voxel coordinates of the volume as
// it was read from disk, written as text where marks_place.h says.
#include <string>
#include <vector>

#include "marking/volume/slice_axes.h"
#include "marking/volume/slice_line.h"

struct VoxelPoint {
  double x;
  double y;
  double z;
};

// Sizes of the volume being marked (after any re-slicing).
struct MarkedVolumeSize {
  int xsize;
  int ysize;
  int zsize;
};

// The end points of `line` as voxels of the volume as read, marked through the runs of
// `orientation` (SliceAxesFor) on a marked volume of `size`. Sagittal: (row, slice, col). Axial,
// where the marked volume was re-sliced into sagittal order: (zsize - col - 1, row,
// ysize - slice - 1) with the marked volume's sizes, which undoes the re-slicing.
void LineEndVoxels(const SliceLine& line, Orientation orientation, MarkedVolumeSize size,
                   VoxelPoint* upper, VoxelPoint* lower);

// The end points of `line` as voxels of the volume as stored (of size `stored`), marked through
// `axes`: SliceToStored of (col, row, slice) for each end point. The orientation form above is
// this with the orientation's runs.
void LineEndVoxels(const SliceLine& line, const SliceAxes& axes, StoredSize stored,
                   VoxelPoint* upper, VoxelPoint* lower);

// All end points of lines[0..count-1], upper then lower for each line, in that order.
std::vector<VoxelPoint> MarkedVoxels(const SliceLine* lines, int count, Orientation orientation,
                                     MarkedVolumeSize size);
std::vector<VoxelPoint> MarkedVoxels(const SliceLine* lines, int count, const SliceAxes& axes,
                                     StoredSize stored);

// The file's text: "count\n", then per line "ux uy uz \t lx ly lz\n" with six decimals and a
// point as decimal separator whatever the locale.
std::string FormatPointFile(const SliceLine* lines, int count, Orientation orientation,
                            MarkedVolumeSize size);
// The same text for a volume marked through `axes`.
std::string FormatPointFile(const SliceLine* lines, int count, const SliceAxes& axes,
                            StoredSize stored);
