#pragma once
// The volume readers as the command uses them: each fills a VolumeGeometry from a volume's header
// and returns its failure instead of ending the process, with a message that names the file.
#include <string>

#include "imagecore/read_status.h"
#include "marking/open/volume_geometry.h"

// An SCN scene's sizes and voxel sizes; no scanner coordinates.
ReadStatus ReadScnGeometry(const std::string& path, VolumeGeometry* geometry);

// An Analyze 7.5 header's sizes and voxel sizes (its pixdim); no scanner coordinates.
ReadStatus ReadAnalyzeGeometry(const std::string& path, VolumeGeometry* geometry);

// A NIfTI volume's sizes, voxel sizes and, when its sform or qform code is set, its mapping of
// voxels to scanner coordinates.
ReadStatus ReadNiftiGeometry(const std::string& path, VolumeGeometry* geometry);

// Whether the file at `path` carries the NIfTI magic (a .hdr without it is Analyze 7.5).
bool IsNiftiVolume(const std::string& path);
