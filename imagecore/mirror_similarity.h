#pragma once
// How alike a head and its reflection across a plane are: the correlation between the edge
// strength at points of the head and at their mirror images. Edges, not intensities: a smooth bias
// field hardly moves them, and the head's outline, its sulci and ventricles all speak for the
// plane.
#include <cstdint>
#include <vector>

#include "imagecore/mirror_levels.h"

// A plane in the stored volume's millimetres: normal . p = offset, the normal of unit length.
struct MmPlane {
  double normal[3] = {1, 0, 0};
  double offset = 0;
};

// The plane normal . (x, y, z) = offset of stored voxel coordinates (any nonzero normal) in
// millimetres, for voxels of voxel_mm; and back, with a unit normal.
MmPlane VoxelPlaneInMm(const double normal[3], double offset, const double voxel_mm[3]);
void MmPlaneInVoxels(const MmPlane& plane, const double voxel_mm[3], double normal[3],
                     double* offset);

class MirrorComparison {
 public:
  // Takes about `max_points` of the voxels of `level` whose (smoothed) intensity is above half
  // `head_threshold` (the head's own, FindHead's: the edge of its outline lies just below it and
  // belongs to the comparison), spread over them by a fixed pseudo-random choice of short runs
  // along x; all of them when there are fewer. The level's intensity and edges must be filled, and
  // the level must outlive this.
  MirrorComparison(const MirrorLevel& level, float head_threshold, int64_t max_points);

  int64_t points() const { return static_cast<int64_t>(edge_.size()); }
  const MirrorLevel& level() const { return level_; }

  // The Pearson correlation between the edge strength at the points and at their reflections
  // across `plane` (trilinear between voxel centres, 0 outside the grid), clamped to 0..1; 0 with
  // fewer than two points or when either side has no spread.
  double Similarity(const MmPlane& plane) const;

 private:
  const MirrorLevel& level_;
  std::vector<float> at_;    // x, y, z of each point in the level's voxels
  std::vector<float> edge_;  // the edge strength at each point, less their mean
  double edge_spread_ = 0;   // the root of the sum of squares of edge_
};
