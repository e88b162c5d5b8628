#pragma once
// The least-squares plane through the marked end points: a check on the marking that the GUI
// logs after each save.
#include <string>
#include <vector>

#include "marking/points/point_file.h"

enum class PlaneFitStatus {
  kFitted,
  kTooFewPoints,  // fewer than 3 distinct points
  kCollinear,     // 3 or more distinct points, all on one line
};

struct PlaneFit {
  PlaneFitStatus status = PlaneFitStatus::kTooFewPoints;
  // The rest is meaningful only when status is kFitted.
  double normal[3] = {0, 0, 0};  // unit length; its largest-magnitude component is positive
  double offset = 0;             // normal . p = offset for every p on the plane
  double rms_distance = 0;       // root mean square distance of the points from the plane
  double max_distance = 0;       // largest distance of a point from the plane
};

// Fits the plane that minimises the sum of squared distances of `points` (voxel coordinates):
// through their centroid, normal to the direction of least spread.
PlaneFit FitPlane(const std::vector<VoxelPoint>& points);

// The log line for a fit, ending with a line break, e.g.
// "Plane fit: normal (0.9981, 0.0436, -0.0436), offset 90.12, RMS 0.21, max 0.48 voxels\n";
// "Plane fit: not enough distinct points\n" or "Plane fit: points lie on one line\n" otherwise.
std::string PlaneFitLogLine(const PlaneFit& fit);
