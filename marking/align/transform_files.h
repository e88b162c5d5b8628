#pragma once
// The tilt correction written in the two forms registration tools read:
// - an ITK transform file ("#Insight Transform File V1.0", an affine transform), in ITK's
//   physical coordinates (LPS: the scanner's x and y negated) and in ITK's direction, mapping
//   points of the corrected image to points of the original;
// - a FLIRT matrix: the original's scaled-voxel coordinates to the corrected image's (both on the
//   same grid), where scaled voxels are voxel indices times voxel sizes, with x counted from the
//   other end (nx - 1 - i) when the voxel to scanner mapping has a positive determinant.
// A volume without scanner coordinates has its transform in voxels times sizes in both files.
#include <string>

#include "marking/align/plane_alignment.h"

// The transform the ITK file holds.
Affine3 ItkTransform(const PlaneAlignment& alignment);
// The ITK file's text, numbers in full precision.
std::string ItkTransformText(const PlaneAlignment& alignment);

// Voxel indices of `grid` to FLIRT's scaled-voxel coordinates.
Affine3 FslScaledVoxels(const VolumeGeometry& grid);
// The FLIRT matrix of `alignment` of a volume on `grid`.
Affine3 FlirtMatrix(const PlaneAlignment& alignment, const VolumeGeometry& grid);
// A FLIRT matrix file's text: four rows of four numbers, the last 0 0 0 1.
std::string FlirtMatrixText(const Affine3& matrix);
