#pragma once
// Where the slices of a DICOM series lie, worked out from their headers alone: the order of the
// slices along the normal of their common orientation, the voxel sizes and the affine from voxel
// indices to the patient frame, with a refusal for every series that is not one regular grid.
// Nothing here reads a file, so each rule is tested with plain numbers.
#include <string>
#include <vector>

#include "imagecore/read_status.h"

// What the header of one slice (a file, or a frame of a multi-frame file) says about its place.
// Coordinates are DICOM's patient frame (LPS: +x to the patient's left, +y posterior, +z head).
struct DicomSlicePlacement {
  std::string label;        // names the slice in messages (its file name, or "frame N")
  bool has_position = false;
  double position[3] = {};  // Image Position (Patient): the centre of the first pixel, mm
  bool has_orientation = false;
  double orientation[6] = {};  // Image Orientation (Patient): along a row, then down a column
  int rows = 0, columns = 0;
  double pixel_spacing[2] = {};  // Pixel Spacing: between rows, then between columns, mm
  double slice_thickness = 0;    // used as the slice spacing of a one-slice series; 0 if unknown
};

struct DicomGrid {
  // sorted[k] is the index in the caller's list of the k-th slice along the normal.
  std::vector<int> sorted;
  int columns = 0, rows = 0;
  // Voxel sizes along the stored column, row and slice index, mm.
  double voxel_size[3] = {};
  // Voxel (column, row, slice) to the patient frame in mm, rows of a 4x4 with the translation last;
  // to_ras is the same point with x and y negated.
  double to_lps[4][4] = {};
  double to_ras[4][4] = {};
};

// Lays `slices` (at least one) out as one grid, or refuses with the status 2 and a message naming
// the series as `series_name` and the slice at fault by its label: a slice without position or
// orientation, with a broken orientation or pixel spacing, slices that differ in size, orientation
// or pixel spacing, two slices at one position, a gantry tilt (the slices shifted against their
// normal) and uneven spacing (a missing slice is named by its position). *grid is set only on
// success.
ReadStatus PlaceDicomSlices(const std::string& series_name,
                            const std::vector<DicomSlicePlacement>& slices, DicomGrid* grid);
