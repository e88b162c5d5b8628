/*
 * Fits a plane to marked voxel points by least squares. The centroid and the 3x3 scatter matrix
 * around it are built, SymmetricEigen3 decomposes the matrix, and the eigenvector in column 0
 * becomes the normal, with values[2] treated as the largest spread. Degenerate inputs stop early
 * with a status instead of a plane. PlaneFitLogLine turns any result into one log line.
 */
#include "marking/points/plane_fit.h"

#include <cmath>

#include "marking/points/fixed_format.h"
#include "marking/points/symmetric_eigen3.h"

namespace {

bool SamePoint(const VoxelPoint& a, const VoxelPoint& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Whether the points hold at least three different positions.
bool HasThreeDistinct(const std::vector<VoxelPoint>& points) {
  // Two distinct positions are not enough: points A, A, B give false, while A, B, C return true as
  // soon as C is seen.
  if (points.empty()) return false;
  const VoxelPoint& first = points[0];
  const VoxelPoint* second = nullptr;
  for (const VoxelPoint& p : points) {
    if (SamePoint(p, first)) continue;
    if (second == nullptr) {
      second = &p;
    } else if (!SamePoint(p, *second)) {
      return true;
    }
  }
  return false;
}

// Spread left in the middle direction relative to the largest, below which the points are taken
// to lie on one line: far above the rounding of the scatter sums, far below any real marking.
constexpr double kCollinearRatio = 1e-10;

}  // namespace

PlaneFit FitPlane(const std::vector<VoxelPoint>& points) {
  PlaneFit fit;
  if (!HasThreeDistinct(points)) {
    fit.status = PlaneFitStatus::kTooFewPoints;
    return fit;
  }
  // Duplicates still count in the centroid and the scatter, so a point marked twice weighs double.
  const double count = static_cast<double>(points.size());
  double centroid[3] = {0, 0, 0};
  for (const VoxelPoint& p : points) {
    centroid[0] += p.x;
    centroid[1] += p.y;
    centroid[2] += p.z;
  }
  for (double& c : centroid) c /= count;

  double scatter[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (const VoxelPoint& p : points) {
    const double d[3] = {p.x - centroid[0], p.y - centroid[1], p.z - centroid[2]};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) scatter[i][j] += d[i] * d[j];
    }
  }
  double values[3];
  double vectors[3][3];
  SymmetricEigen3(scatter, values, vectors);
  // For points on one line, the middle and smallest spreads are both near zero, so values[1] falls
  // below 1e-10 times values[2] and no normal is chosen.
  if (values[1] <= kCollinearRatio * values[2]) {
    fit.status = PlaneFitStatus::kCollinear;
    return fit;
  }

  double normal[3] = {vectors[0][0], vectors[1][0], vectors[2][0]};
  const double length =
      std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  int largest = 0;
  for (int i = 0; i < 3; ++i) {
    normal[i] /= length;
    if (std::fabs(normal[i]) > std::fabs(normal[largest])) largest = i;
  }
  // The sign makes the largest component positive, so the normal does not depend on how the solver
  // orients it: (0.1, -0.99, 0) becomes (-0.1, 0.99, 0). On a tie, the first largest component
  // wins.
  const double sign = normal[largest] < 0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i) fit.normal[i] = sign * normal[i];
  // offset is the centroid's projection on the unit normal, so a point p lies on the plane when
  // the dot product of the normal and p equals offset.
  fit.offset =
      fit.normal[0] * centroid[0] + fit.normal[1] * centroid[1] + fit.normal[2] * centroid[2];

  double sum_squares = 0;
  // Each distance is the absolute value of a point's normal projection minus offset, in voxel
  // units.
  for (const VoxelPoint& p : points) {
    const double distance =
        std::fabs(fit.normal[0] * p.x + fit.normal[1] * p.y + fit.normal[2] * p.z - fit.offset);
    sum_squares += distance * distance;
    if (distance > fit.max_distance) fit.max_distance = distance;
  }
  // The RMS divides by every point, duplicates included.
  fit.rms_distance = std::sqrt(sum_squares / count);
  fit.status = PlaneFitStatus::kFitted;
  return fit;
}

std::string PlaneFitLogLine(const PlaneFit& fit) {
  switch (fit.status) {
    case PlaneFitStatus::kTooFewPoints:
      return "Plane fit: not enough distinct points\n";
    case PlaneFitStatus::kCollinear:
      return "Plane fit: points lie on one line\n";
    case PlaneFitStatus::kFitted:
      break;
  }
  // Normal components get four decimals and distances two, so "-0.0000" cannot appear in the line.
  return "Plane fit: normal (" + FixedForDisplay(fit.normal[0], 4) + ", " +
         FixedForDisplay(fit.normal[1], 4) + ", " + FixedForDisplay(fit.normal[2], 4) +
         "), offset " + FixedForDisplay(fit.offset, 2) + ", RMS " +
         FixedForDisplay(fit.rms_distance, 2) + ", max " + FixedForDisplay(fit.max_distance, 2) +
         " voxels\n";
}
