/*
 * Compares two fitted markings by the angle between their planes, their separation across a box
 * and the mean distance of each marking's points from the other's plane, in millimetres when a
 * volume is given and in voxels otherwise.
 */
#include "msp/marking_comparison.h"

#include "msp/marking_planes.h"

namespace {

Box VolumeExtentInMillimetres(const VolumeGeometry& volume) {
  Box box{{0, 0, 0}, {0, 0, 0}};
  // The box spans voxel centres, so a 256-voxel axis with 0.5 mm voxels reaches 255 x 0.5 = 127.5
  // mm.
  for (int i = 0; i < 3; ++i) box.high[i] = (volume.size[i] - 1) * volume.voxel_size[i];
  return box;
}

}  // namespace

MarkingComparison CompareMarkingPlanes(const MarkingPlanes& planes_a,
                                       const MarkingPlanes& planes_b,
                                       const VolumeGeometry* volume) {
  MarkingComparison comparison;
  comparison.in_millimetres = volume != nullptr;
  const Space space = volume != nullptr ? Space::kMillimetres : Space::kVoxels;
  const Plane plane_a = PlaneOf(volume != nullptr ? planes_a.in_millimetres : planes_a.in_voxels);
  const Plane plane_b = PlaneOf(volume != nullptr ? planes_b.in_millimetres : planes_b.in_voxels);
  const std::vector<VoxelPoint> points_a = PointsInSpace(planes_a.voxels, space, volume);
  const std::vector<VoxelPoint> points_b = PointsInSpace(planes_b.voxels, space, volume);

  // Without a volume there is no extent, so the box that holds both markings' points is used.
  const Box extent =
      volume != nullptr ? VolumeExtentInMillimetres(*volume) : BoundingBox(points_a, points_b);
  comparison.angle_degrees = PlaneAngleDegrees(plane_a, plane_b);
  comparison.planes = SeparationAcrossBox(plane_a, plane_b, extent);
  comparison.a_points_from_b = MeanDistanceFromPlane(plane_b, points_a);
  comparison.b_points_from_a = MeanDistanceFromPlane(plane_a, points_b);
  return comparison;
}

ReadStatus CompareMarkings(const std::string& a, const std::string& b, const VolumeGeometry* volume,
                           MarkingComparison* comparison) {
  MarkingPlanes planes_a, planes_b;
  ReadStatus status = FitMarkingPlanes(a, volume, &planes_a);
  // The second file is fitted only when the first succeeded, so the first failure's message is the
  // one returned.
  if (status.ok()) status = FitMarkingPlanes(b, volume, &planes_b);
  if (!status.ok()) return status;
  *comparison = CompareMarkingPlanes(planes_a, planes_b, volume);
  return ReadStatus::Ok();
}
