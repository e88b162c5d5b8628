#pragma once
// Planes and how far apart two of them are: the measures by which a marked plane is compared with
// another (a second expert's, an automatic method's).
#include <vector>

#include "marking/points/point_file.h"

// The plane normal . p = offset, with a unit normal.
struct Plane {
  double normal[3];
  double offset;
};

// An axis-aligned box, the extent over which two planes are compared.
struct Box {
  double low[3];
  double high[3];
};

// Angle between two planes in degrees, 0 to 90 (a plane has no front and back).
double PlaneAngleDegrees(const Plane& a, const Plane& b);

// Distance of `p` from `plane`.
double DistanceFromPlane(const Plane& plane, const VoxelPoint& p);

// Mean distance of `points` (at least one) from `plane`.
double MeanDistanceFromPlane(const Plane& plane, const std::vector<VoxelPoint>& points);

// The smallest box holding every point of `a` and `b` (together at least one point).
Box BoundingBox(const std::vector<VoxelPoint>& a, const std::vector<VoxelPoint>& b);

struct PlaneSeparation {
  bool measured = false;  // false when a plane runs along the axis they cross (see below)
  double mean = 0;
  double largest = 0;
};

// How far apart two planes are across `box`. The planes are compared over the rectangle that the
// box spans on the two axes along which they run (all axes but the one their normals lie nearest
// to): every point of either plane above that rectangle is taken at its distance from the other
// plane, and the mean is over the area of both planes' parts, the largest over their corners.
// Not measured when either plane is parallel to the crossing axis (planes 90 degrees apart).
PlaneSeparation SeparationAcrossBox(const Plane& a, const Plane& b, const Box& box);
