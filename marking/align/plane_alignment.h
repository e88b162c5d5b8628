#pragma once
// The tilt correction a marked mid-sagittal plane asks for: the rigid motion that turns the
// plane's normal onto the left-right axis by the smallest rotation about the marked points' centre
// and then moves the plane, along that axis only, onto the middle of the volume's grid. Worked out
// in the volume's world coordinates: the scanner's (RAS, millimetres) when the header maps voxels
// to the scanner, else voxel indices times voxel sizes.
#include <string>
#include <vector>

#include "marking/open/volume_geometry.h"
#include "marking/points/point_file.h"

// p' = m * (p, 1): a 3 x 4 affine map, rows with the translation last.
struct Affine3 {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

// a after b: (a * b)(p) = a(b(p)).
Affine3 Compose(const Affine3& a, const Affine3& b);
// The inverse of `a`; false, *inverse unchanged, when its linear part is singular.
bool Invert(const Affine3& a, Affine3* inverse);
VoxelPoint Apply(const Affine3& a, const VoxelPoint& p);
// The map of voxel indices to world coordinates of `grid`: its scanner mapping when it has one,
// else the voxel sizes along the diagonal.
Affine3 VoxelToWorld(const VolumeGeometry& grid);

struct PlaneAlignment {
  bool scanner = false;    // world coordinates are the scanner's, else voxels times sizes
  int left_right_axis = 0;  // the world axis the normal is turned onto (0 in scanner space)
  Affine3 voxel_to_world;
  Affine3 to_corrected;     // world points of the original to those of the corrected volume
  double centre[3] = {0, 0, 0};  // the marked points' centre, in world coordinates
  double grid_middle = 0;        // where the corrected plane lies along the left-right axis
  double tilt_degrees = 0;       // the angle of the rotation
  // The rotation as turns about x, then y, then z (R = Rz * Ry * Rx), in degrees, and how far
  // the marked centre moves, in millimetres.
  double rotation_degrees[3] = {0, 0, 0};
  double shift_mm[3] = {0, 0, 0};
};

// A plane tilted further from the left-right axis is not a mid-sagittal plane.
constexpr double kLargestTiltDegrees = 45;

// The alignment of the plane fitted to `points` (voxels of `grid`, as a point file holds them).
// Without scanner coordinates the left-right axis is the world axis nearest the plane's normal.
// Returns "" on success, else why the points define no plane ("fewer than three distinct points
// define no plane", "the points lie on one line and define no plane") or the grid cannot carry them ("the voxel sizes are not all
// positive numbers", "the scanner mapping has no inverse"), or the plane lies more than
// kLargestTiltDegrees from the sagittal plane; *alignment is then unspecified.
std::string AlignPlane(const std::vector<VoxelPoint>& points, const VolumeGeometry& grid,
                       PlaneAlignment* alignment);

// The same motion ending with the plane at 0 on the left-right axis instead of the grid's middle:
// what a header rewritten for viewers applies to the voxels' world coordinates.
Affine3 ToPlaneAtZero(const PlaneAlignment& alignment);

// The map of the corrected volume's voxel indices to the original's: where each voxel of the
// aligned volume (on the original grid) takes its value from.
Affine3 CorrectedVoxelToOriginalVoxel(const PlaneAlignment& alignment);
