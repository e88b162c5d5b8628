#pragma once
// A saved marking's plane in each space the command reports: the point file's voxels,
// millimetres (voxels scaled by the volume's voxel sizes) and the scanner coordinates of the
// volume's header. Each is a least-squares fit of the end points in that space: when voxels are
// not cubic, the plane fitted in voxels and then scaled is not the best plane in millimetres.
#include <string>
#include <vector>

#include "marking/points/plane_fit.h"
#include "imagecore/read_status.h"
#include "msp/plane_geometry.h"
#include "marking/open/volume_geometry.h"

enum class Space { kVoxels, kMillimetres, kScanner };

// The end points of the marking in `space`; `volume` may be null for voxels only.
std::vector<VoxelPoint> PointsInSpace(const std::vector<VoxelPoint>& voxels, Space space,
                                      const VolumeGeometry* volume);

// The plane `voxel_plane` (in the point file's voxels) expressed in `space` of `volume` (may be
// null for voxels): the same points, in that space's coordinates, with a unit normal whose largest
// component is positive, as FitPlane gives it. False when the space is not known (no volume, or no
// scanner mapping or one without an inverse); *plane is then unchanged.
bool PlaneInSpace(const Plane& voxel_plane, Space space, const VolumeGeometry* volume,
                  Plane* plane);

struct MarkingPlanes {
  std::vector<VoxelPoint> voxels;  // the end points as read
  PlaneFit in_voxels;
  bool has_millimetres = false;  // with a volume
  PlaneFit in_millimetres;
  bool has_scanner = false;  // with a volume whose header maps voxels to the scanner
  PlaneFit in_scanner;
};

// Reads the point file at `path` and fits its plane in voxels and, with a `volume` (may be null),
// in millimetres and scanner coordinates. A file that cannot be read or is malformed, whose
// points do not define a plane (fewer than three distinct points, or all on one line) or, with a
// volume, lie outside it, is refused with a message naming the file and its lines; `planes` is
// then unspecified.
ReadStatus FitMarkingPlanes(const std::string& path, const VolumeGeometry* volume,
                            MarkingPlanes* planes);

// The fitted plane of a successful fit.
Plane PlaneOf(const PlaneFit& fit);
