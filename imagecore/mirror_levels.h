#pragma once
// The resolution levels on which the mid-plane search compares a head with its reflection. Each
// level holds box averages of the stored voxels and their edge strength (the gradient magnitude of
// the lightly smoothed averages, per millimetre, or that over the local intensity), placed in the
// stored volume's millimetres: stored voxel i lies at i * voxel_mm on each axis.
#include <vector>

#include "imagecore/volume_samples.h"

struct MirrorLevel {
  int size[3] = {0, 0, 0};
  double voxel_mm[3] = {1, 1, 1};
  double origin_mm[3] = {0, 0, 0};  // millimetre position of voxel 0's centre
  std::vector<float> intensity;     // box averages, x fastest (smoothed by ComputeEdges)
  std::vector<float> edges;         // edge strength, x fastest; empty until ComputeEdges
};

// The box factor along one axis that brings voxels of `voxel_mm` closest to `target_mm` (at least
// 1).
int BoxFactor(double voxel_mm, double target_mm);

// The averages of factor[0] x factor[1] x factor[2] boxes over the intensities of a finer level,
// which must still hold them (a box cut short at the far edge averages what it holds).
MirrorLevel AverageLevelBoxes(const MirrorLevel& finer, const int factor[3]);

// Smooths level->intensity in place by a [1 2 1] / 4 kernel along each axis (but one of voxels 1.5
// times the smallest or more) and fills level->edges with the length of its central-difference
// gradient, in intensity per millimetre. The border is continued by its last voxel, so the edge of
// the grid itself is no edge. With a `contrast_floor` above 0 each edge is divided by the smoothed
// intensity there plus that floor: a contrast, which a smooth multiplicative bias field leaves
// alone, where the gradient's own strength would follow the field.
void ComputeEdges(MirrorLevel* level, float contrast_floor);

// The finest level, over stored voxels low[i]..high[i] of `volume` (the head's box): box averages
// of voxels near `finest_mm` (coarser where that level would hold more than `max_voxels`), at
// least 4 of them along every axis. Leaves the volume unchanged.
MirrorLevel FinestMirrorLevel(const VolumeSamples& volume, const int low[3], const int high[3],
                              double finest_mm, double max_voxels);

// Appends to `levels` (which holds the finest, with its intensities) levels of about twice the
// voxel size each, each averaging the one before, up to about 8 mm, while a level keeps at least
// 16 voxels across the left-right axis and 4 along every axis. Intensities only: the caller
// computes the edges (after the coarser levels are made, for smoothing changes them).
void AddCoarserLevels(std::vector<MirrorLevel>* levels, int left_right_axis);
