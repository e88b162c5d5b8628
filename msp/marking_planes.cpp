#include "msp/marking_planes.h"

#include <cmath>

#include "marking/points/point_file_read.h"

namespace {

VoxelPoint ToScanner(const VoxelPoint& v, const double m[3][4]) {
  const double ijk[3] = {v.x, v.y, v.z};
  double out[3];
  for (int r = 0; r < 3; ++r)
    out[r] = m[r][0] * ijk[0] + m[r][1] * ijk[1] + m[r][2] * ijk[2] + m[r][3];
  return VoxelPoint{out[0], out[1], out[2]};
}

// Why the points define no plane, naming the lines they came from (the first line of the file
// is the count, so the points are on lines 2 to line_count + 1).
std::string NoPlaneReason(const std::string& path, PlaneFitStatus status, size_t line_count) {
  if (line_count == 0) return path + ": it holds no lines, so no plane can be fitted";
  const std::string lines =
      line_count == 1 ? std::string("line 2") : "lines 2 to " + std::to_string(line_count + 1);
  if (status == PlaneFitStatus::kCollinear) {
    return path + ": the points of " + lines + " all lie on one line, so no plane can be fitted";
  }
  return path + ": " + lines + (line_count == 1 ? " holds" : " hold") +
         " fewer than three distinct points, so no plane can be fitted";
}

// A point beyond the volume's voxels (each voxel reaching half a voxel around its centre) means
// the point file belongs to another volume, whose millimetres these are not. Returns the line
// of the file that holds such a point (2 for the first point line), or 0.
int LineOutsideVolume(const std::vector<PointFileLine>& lines, const VolumeGeometry& volume) {
  auto outside = [&](const VoxelPoint& p) {
    const double c[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
      if (c[i] < -0.5 || c[i] > volume.size[i] - 0.5) return true;
    }
    return false;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    if (outside(lines[i].upper) || outside(lines[i].lower)) return static_cast<int>(i) + 2;
  }
  return 0;
}

// The plane n . v = d of points v mapped to s = m v + t (m invertible) as a plane of the s:
// (m^-T n) . s = d + (m^-T n) . t, where m^-T is the cofactor matrix of m over its determinant.
bool MapPlane(const Plane& in, const double m[3][3], const double t[3], Plane* out) {
  double cofactor[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      cofactor[i][j] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
    }
  }
  const double det = m[0][0] * cofactor[0][0] + m[0][1] * cofactor[0][1] + m[0][2] * cofactor[0][2];
  if (!std::isfinite(det) || det == 0) return false;
  double normal[3];
  for (int i = 0; i < 3; ++i) {
    normal[i] = (cofactor[i][0] * in.normal[0] + cofactor[i][1] * in.normal[1] +
                 cofactor[i][2] * in.normal[2]) /
                det;
  }
  const double length =
      std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  if (!(length > 0) || !std::isfinite(length)) return false;
  double offset = in.offset + normal[0] * t[0] + normal[1] * t[1] + normal[2] * t[2];
  int largest = 0;
  for (int i = 1; i < 3; ++i) {
    if (std::fabs(normal[i]) > std::fabs(normal[largest])) largest = i;
  }
  const double sign = normal[largest] < 0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i) out->normal[i] = sign * normal[i] / length;
  out->offset = sign * offset / length;
  return true;
}

}  // namespace

bool PlaneInSpace(const Plane& voxel_plane, Space space, const VolumeGeometry* volume,
                  Plane* plane) {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double t[3] = {0, 0, 0};
  if (space != Space::kVoxels) {
    if (volume == nullptr || (space == Space::kScanner && !volume->has_scanner)) return false;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        m[i][j] = space == Space::kScanner ? volume->voxel_to_scanner[i][j]
                                           : (i == j ? volume->voxel_size[i] : 0.0);
      }
      if (space == Space::kScanner) t[i] = volume->voxel_to_scanner[i][3];
    }
  }
  return MapPlane(voxel_plane, m, t, plane);
}

std::vector<VoxelPoint> PointsInSpace(const std::vector<VoxelPoint>& voxels, Space space,
                                      const VolumeGeometry* volume) {
  if (space == Space::kVoxels || volume == nullptr) return voxels;
  std::vector<VoxelPoint> points;
  points.reserve(voxels.size());
  for (const VoxelPoint& v : voxels) {
    if (space == Space::kMillimetres) {
      points.push_back(VoxelPoint{v.x * volume->voxel_size[0], v.y * volume->voxel_size[1],
                                  v.z * volume->voxel_size[2]});
    } else {
      points.push_back(ToScanner(v, volume->voxel_to_scanner));
    }
  }
  return points;
}

ReadStatus FitMarkingPlanes(const std::string& path, const VolumeGeometry* volume,
                            MarkingPlanes* planes) {
  std::vector<PointFileLine> lines;
  const ReadStatus read = ReadPointFile(path, &lines);
  if (!read.ok()) return read;
  if (volume != nullptr) {
    const int line = LineOutsideVolume(lines, *volume);
    if (line != 0) {
      return ReadStatus::Failed(
          kPointFileRefused,
          path + ":" + std::to_string(line) + ": a point lies outside the volume (" +
              std::to_string(volume->size[0]) + " x " + std::to_string(volume->size[1]) + " x " +
              std::to_string(volume->size[2]) + " voxels)");
    }
  }
  planes->voxels = PointFileEndPoints(lines);
  planes->in_voxels = FitPlane(planes->voxels);
  if (planes->in_voxels.status != PlaneFitStatus::kFitted) {
    return ReadStatus::Failed(kPointFileRefused,
                              NoPlaneReason(path, planes->in_voxels.status, lines.size()));
  }
  planes->has_millimetres = volume != nullptr;
  planes->has_scanner = volume != nullptr && volume->has_scanner;
  if (planes->has_millimetres) {
    planes->in_millimetres = FitPlane(PointsInSpace(planes->voxels, Space::kMillimetres, volume));
  }
  if (planes->has_scanner) {
    planes->in_scanner = FitPlane(PointsInSpace(planes->voxels, Space::kScanner, volume));
  }
  // Positive voxel sizes and a scanner mapping of full rank keep three points off one line, but
  // a fit that still fails must not print numbers.
  for (const PlaneFit* fit : {&planes->in_millimetres, &planes->in_scanner}) {
    const bool present =
        fit == &planes->in_millimetres ? planes->has_millimetres : planes->has_scanner;
    if (present && fit->status != PlaneFitStatus::kFitted) {
      return ReadStatus::Failed(kPointFileRefused, NoPlaneReason(path, fit->status, lines.size()));
    }
  }
  return ReadStatus::Ok();
}

Plane PlaneOf(const PlaneFit& fit) {
  return Plane{{fit.normal[0], fit.normal[1], fit.normal[2]}, fit.offset};
}
