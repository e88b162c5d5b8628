/*
 * Works out the rigid correction for a marked mid-sagittal plane, with the 3 x 4 affine helpers
 * that it and the transform writers use. AlignPlane maps the marked voxels to world coordinates
 * and fits a plane. It turns the normal onto the left-right axis about the points' centre, then
 * shifts along that axis to the grid's middle. ToPlaneAtZero and CorrectedVoxelToOriginalVoxel
 * derive further maps from the stored PlaneAlignment.
 */
#include "marking/align/plane_alignment.h"

#include <cmath>

#include "marking/points/fixed_format.h"
#include "marking/points/plane_fit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double Degrees(double radians) { return radians * 180.0 / kPi; }

// Rotates by the smallest angle that turns unit `from` onto unit `to` (Rodrigues' formula).
void SmallestRotation(const double from[3], const double to[3], double r[3][3]) {
  // v is from × to, c is from · to, and K is v's cross-product matrix, giving R = I + K + K²/(1 +
  // c). For equal vectors v and s2 are 0, so R is the identity. AlignPlane flips the normal first,
  // so c is never negative there and f stays at most 1.
  const double v[3] = {from[1] * to[2] - from[2] * to[1], from[2] * to[0] - from[0] * to[2],
                       from[0] * to[1] - from[1] * to[0]};
  const double c = from[0] * to[0] + from[1] * to[1] + from[2] * to[2];
  const double s2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const double k[3][3] = {{0, -v[2], v[1]}, {v[2], 0, -v[0]}, {-v[1], v[0], 0}};
  // (1 - c) / s^2 = 1 / (1 + c), which stays finite as the angle goes to 0.
  const double f = 1.0 / (1.0 + c);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double kk = 0;
      for (int l = 0; l < 3; ++l) kk += k[i][l] * k[l][j];
      r[i][j] = (i == j ? 1.0 : 0.0) + k[i][j] + (s2 > 0 ? kk * f : 0.0);
    }
  }
}

bool PositiveSizes(const VolumeGeometry& grid) {
  for (double size : grid.voxel_size)
    if (!(std::isfinite(size) && size > 0)) return false;
  return true;
}

}  // namespace

Affine3 Compose(const Affine3& a, const Affine3& b) {
  Affine3 out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = c == 3 ? a.m[r][3] : 0.0;
      for (int k = 0; k < 3; ++k) sum += a.m[r][k] * b.m[k][c];
      out.m[r][c] = sum;
    }
  }
  return out;
}

bool Invert(const Affine3& a, Affine3* inverse) {
  const double(*m)[4] = a.m;
  // The inverse is the adjugate over this determinant, and its translation is -A⁻¹t, so
  // inverse(a(p)) = p.
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (!std::isfinite(det) || det == 0) return false;
  Affine3 out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // The cofactor of (c, r), divided by the determinant.
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      out.m[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
    }
  }
  for (int r = 0; r < 3; ++r) {
    out.m[r][3] = -(out.m[r][0] * m[0][3] + out.m[r][1] * m[1][3] + out.m[r][2] * m[2][3]);
  }
  *inverse = out;
  return true;
}

VoxelPoint Apply(const Affine3& a, const VoxelPoint& p) {
  const double in[3] = {p.x, p.y, p.z};
  double out[3];
  for (int r = 0; r < 3; ++r)
    out[r] = a.m[r][0] * in[0] + a.m[r][1] * in[1] + a.m[r][2] * in[2] + a.m[r][3];
  return VoxelPoint{out[0], out[1], out[2]};
}

Affine3 VoxelToWorld(const VolumeGeometry& grid) {
  Affine3 a;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      a.m[r][c] = grid.has_scanner ? grid.voxel_to_scanner[r][c]
                                   : (r == c ? grid.voxel_size[r] : 0.0);
    }
  }
  return a;
}

std::string AlignPlane(const std::vector<VoxelPoint>& points, const VolumeGeometry& grid,
                       PlaneAlignment* alignment) {
  PlaneAlignment out;
  out.scanner = grid.has_scanner;
  // This is checked only without scanner coordinates, where the sizes themselves form
  // voxel_to_world's diagonal.
  if (!out.scanner && !PositiveSizes(grid)) return "the voxel sizes are not all positive numbers";
  out.voxel_to_world = VoxelToWorld(grid);
  Affine3 unused;
  // The inverse itself is discarded. This check is what lets CorrectedVoxelToOriginalVoxel and
  // FlirtMatrix invert voxel_to_world without testing the result.
  if (!Invert(out.voxel_to_world, &unused)) return "the scanner mapping has no inverse";

  std::vector<VoxelPoint> world;
  world.reserve(points.size());
  for (const VoxelPoint& p : points) world.push_back(Apply(out.voxel_to_world, p));
  const PlaneFit fit = FitPlane(world);
  if (fit.status == PlaneFitStatus::kTooFewPoints) return "fewer than three distinct points define no plane";
  if (fit.status == PlaneFitStatus::kCollinear) return "the points lie on one line and define no plane";

  // The centre is the plain mean of the world points; FitPlane has already rejected too few
  // points.
  for (const VoxelPoint& p : world) {
    out.centre[0] += p.x / world.size();
    out.centre[1] += p.y / world.size();
    out.centre[2] += p.z / world.size();
  }
  double normal[3] = {fit.normal[0], fit.normal[1], fit.normal[2]};
  // Without scanner coordinates the axis is the normal's largest component, so (0.2, 0.97, 0.1)
  // picks axis 1. With them the axis stays 0, the scanner's x.
  if (!out.scanner) {
    for (int i = 1; i < 3; ++i)
      if (std::fabs(normal[i]) > std::fabs(normal[out.left_right_axis])) out.left_right_axis = i;
  }
  const int axis = out.left_right_axis;
  // A plane has no front and back: turn the side of the normal that already points along the axis.
  if (normal[axis] < 0)
    for (double& n : normal) n = -n;
  double target[3] = {0, 0, 0};
  target[axis] = 1;
  double r[3][3];
  SmallestRotation(normal, target, r);
  // After the flip, normal[axis] is the angle's cosine, and fmin keeps rounding above 1 out of
  // acos. For example, 0.966 gives about 15 degrees.
  out.tilt_degrees = Degrees(std::acos(std::fmin(1.0, normal[axis])));
  // Nearer another axis than the left-right one: an axial or coronal plane, or a wrong header.
  if (out.tilt_degrees > kLargestTiltDegrees) {
    return "the plane lies " + FixedForDisplay(out.tilt_degrees, 1) +
           " degrees from the sagittal plane, more than " +
           FixedForDisplay(kLargestTiltDegrees, 0) + "; not a mid-sagittal plane";
  }

  const VolumeGeometry& g = grid;
  // The middle voxel is at (n - 1) / 2 per axis, which is 127.5 for 256 voxels. The rotation fixes
  // the centre and leaves the plane perpendicular to the axis, so shifting that axis alone by
  // grid_middle - centre puts the plane at grid_middle.
  const VoxelPoint middle = Apply(
      out.voxel_to_world, VoxelPoint{(g.size[0] - 1) / 2.0, (g.size[1] - 1) / 2.0,
                                     (g.size[2] - 1) / 2.0});
  out.grid_middle = axis == 0 ? middle.x : axis == 1 ? middle.y : middle.z;
  out.shift_mm[axis] = out.grid_middle - out.centre[axis];
  // p' = R (p - centre) + centre + shift
  for (int i = 0; i < 3; ++i) {
    double t = out.centre[i] + out.shift_mm[i];
    for (int j = 0; j < 3; ++j) {
      out.to_corrected.m[i][j] = r[i][j];
      t -= r[i][j] * out.centre[j];
    }
    out.to_corrected.m[i][3] = t;
  }
  // For R = Rz Ry Rx, r[2][0] is -sin y, r[2][1] and r[2][2] give x, and r[1][0] and r[0][0] give
  // z. The asin argument is clamped against rounding.
  out.rotation_degrees[0] = Degrees(std::atan2(r[2][1], r[2][2]));
  out.rotation_degrees[1] = Degrees(std::asin(std::fmax(-1.0, std::fmin(1.0, -r[2][0]))));
  out.rotation_degrees[2] = Degrees(std::atan2(r[1][0], r[0][0]));
  *alignment = out;
  return "";
}

Affine3 ToPlaneAtZero(const PlaneAlignment& alignment) {
  Affine3 out = alignment.to_corrected;
  // Only the left-right row's translation changes, so the rotation is kept and the plane ends at
  // 0.
  out.m[alignment.left_right_axis][3] -= alignment.grid_middle;
  return out;
}

Affine3 CorrectedVoxelToOriginalVoxel(const PlaneAlignment& alignment) {
  Affine3 to_original, world_to_voxel;
  Invert(alignment.to_corrected, &to_original);
  Invert(alignment.voxel_to_world, &world_to_voxel);
  // Read right to left: a corrected voxel goes to world, back through the inverse motion, then to
  // an original voxel index.
  return Compose(world_to_voxel, Compose(to_original, alignment.voxel_to_world));
}
