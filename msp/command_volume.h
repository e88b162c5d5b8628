#pragma once
// The volume of a dorvane-msp command: its geometry from its header, refused with the command's
// own status when the command cannot work with it.
#include <string>

#include "imagecore/read_status.h"
#include "marking/open/volume_geometry.h"

// The status a volume that cannot be used carries (the command ends with it).
constexpr int kVolumeRefused = 3;

// True when every voxel size is a positive number: only then are millimetres measured.
bool UsableVoxelSizes(const VolumeGeometry& geometry);

// Reads the geometry of the volume at `path` (see ReadVolumeGeometry). Refuses, with
// kVolumeRefused and a one-line message naming the file, a path of no kind the command reads, a
// header its reader refuses, and voxel sizes that are not all positive numbers (millimetre
// figures from them would be wrong numbers, so such a header is refused rather than repaired).
// On failure `geometry` is unchanged.
ReadStatus ReadCommandVolume(const std::string& path, VolumeGeometry* geometry);
