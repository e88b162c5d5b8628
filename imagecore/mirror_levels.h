#pragma once
// The resolution levels on which the mid-plane search compares a head with its reflection. Each
// level holds box averages of the stored voxels and their edge strength (the gradient magnitude of
// the lightly smoothed averages, per millimetre), placed in the stored volume's millimetres: stored
// voxel i lies at i * voxel_mm on each axis.
#include <vector>

#include "imagecore/msp_proposal.h"

struct MirrorLevel {
  int size[3] = {0, 0, 0};
  double voxel_mm[3] = {1, 1, 1};
  double origin_mm[3] = {0, 0, 0};  // millimetre position of voxel 0's centre
  std::vector<float> intensity;     // box averages, x fastest; emptied once no longer needed
  std::vector<float> edges;         // gradient magnitude, x fastest; empty until ComputeEdges
};

// The box factor along one axis that brings voxels of `voxel_mm` closest to `target_mm` (at least
// 1).
int BoxFactor(double voxel_mm, double target_mm);

// The averages of factor[0] x factor[1] x factor[2] boxes of the stored samples (a box cut short at
// the far edge averages what it holds). Leaves the volume unchanged.
MirrorLevel AverageStoredBoxes(const VolumeSamples& volume, const int factor[3]);

// The same over the intensities of a finer level, which must still hold them.
MirrorLevel AverageLevelBoxes(const MirrorLevel& finer, const int factor[3]);

// Smooths level->intensity in place by a [1 2 1] / 4 kernel along each axis (but one of voxels 1.5
// times the smallest or more) and fills level->edges with the length of its central-difference
// gradient, in intensity per millimetre. The border is continued by its last voxel, so the edge of
// the grid itself is no edge.
void ComputeEdges(MirrorLevel* level);

// The pyramid, finest first: the finest level's voxels near `finest_mm` (coarser where that level
// would hold more than `max_finest_voxels`), then levels of about twice the voxel size each, up to
// about 8 mm, while the coarser level keeps at least 16 voxels across the left-right axis (and 4
// along every axis). Every level holds its intensities; the caller computes the edges.
std::vector<MirrorLevel> BuildMirrorPyramid(const VolumeSamples& volume, int left_right_axis,
                                            double finest_mm, double max_finest_voxels);
