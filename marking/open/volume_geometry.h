#pragma once
// What a volume's header says of its grid: its sizes, its voxel sizes and, when the header holds
// one, the mapping of its voxels to scanner coordinates. Only the header is read, never the
// voxels, so that a tool that works on point files knows the volume they belong to at once.
#include <string>

#include "imagecore/read_status.h"

struct VolumeGeometry {
  int size[3] = {0, 0, 0};                // voxels along x, y and z
  double voxel_size[3] = {1, 1, 1};       // millimetres, as the header gives them
  bool has_scanner = false;               // whether voxel_to_scanner was given by the header
  double voxel_to_scanner[3][4] = {{0}};  // scanner (x, y, z) = M * (i, j, k, 1), millimetres
};

// The geometry of a grid of the given sizes and voxel sizes, without scanner coordinates.
VolumeGeometry GridGeometry(int xsize, int ysize, int zsize, double dx, double dy, double dz);

// Reads the geometry of the volume at `path` from its header, by the reader VolumeKindOf names:
// an SCN scene's or an Analyze 7.5 header's sizes and voxel sizes, a NIfTI header's with its
// sform or qform when one of their codes is set, a DICOM series' (of the file, or the folder's
// only one) from every header with its voxel to RAS affine. On failure returns the reader's own status and
// one line naming the file (status 2 for a path of no kind Dorvane reads), and leaves *geometry
// unchanged.
ReadStatus ReadVolumeGeometry(const std::string& path, VolumeGeometry* geometry);
