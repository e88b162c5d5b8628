#pragma once
// What the command needs to know of a volume to put its point files into millimetres and scanner
// coordinates: its sizes, its voxel sizes and, when its header holds one, the mapping of its
// voxels to scanner coordinates. The voxels themselves are never needed.
#include <string>

#include "imagecore/read_status.h"

// The status a volume that cannot be used carries (the command ends with it).
constexpr int kVolumeRefused = 3;

struct VolumeGeometry {
  int size[3] = {0, 0, 0};                // voxels along x, y and z
  double voxel_size[3] = {1, 1, 1};       // millimetres, each positive
  bool has_scanner = false;               // whether voxel_to_scanner was given by the header
  double voxel_to_scanner[3][4] = {{0}};  // scanner (x, y, z) = M * (i, j, k, 1), millimetres
};

// The geometry of a grid of the given sizes and voxel sizes, without scanner coordinates.
VolumeGeometry GridGeometry(int xsize, int ysize, int zsize, double dx, double dy, double dz);

// True when every voxel size is a positive number: only then are millimetres measured.
bool UsableVoxelSizes(const VolumeGeometry& geometry);

// Reads the geometry of the volume at `path`: an SCN scene (".scn") or an Analyze 7.5 header
// (".hdr"), or a NIfTI volume (".nii", ".nii.gz", a ".hdr" with the NIfTI magic, ".hdr.gz"),
// from its header alone where the reader allows. On failure returns kVolumeRefused with
// a one-line message naming the file, and leaves `geometry` unchanged.
ReadStatus ReadVolumeGeometry(const std::string& path, VolumeGeometry* geometry);
