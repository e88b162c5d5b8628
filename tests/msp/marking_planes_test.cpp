#include "msp/marking_planes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>

#include "marking_files.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Expected {
  double normal[3];
  double offset;
};

// The plane n . p = d as the fit reports it: unit normal whose largest component is positive.
Expected Canonical(Vec3 n, double d) {
  const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  double v[3] = {n.x / length, n.y / length, n.z / length};
  d /= length;
  int largest = 0;
  for (int i = 1; i < 3; ++i) {
    if (std::fabs(v[i]) > std::fabs(v[largest])) largest = i;
  }
  if (v[largest] < 0) {
    for (double& c : v) c = -c;
    d = -d;
  }
  return Expected{{v[0], v[1], v[2]}, d};
}

void ExpectPlane(const PlaneFit& fit, const Expected& want, double rms, double max) {
  ASSERT_EQ(fit.status, PlaneFitStatus::kFitted);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(fit.normal[i], want.normal[i], 1e-6) << "component " << i;
  EXPECT_NEAR(fit.offset, want.offset, 1e-4);
  EXPECT_NEAR(fit.rms_distance, rms, 1e-5);
  EXPECT_NEAR(fit.max_distance, max, 1e-5);
}

// A volume of the given voxel sizes, large enough for every point of these tests.
VolumeGeometry VolumeOf(Vec3 voxel_size) {
  return GridGeometry(1000, 1000, 1000, voxel_size.x, voxel_size.y, voxel_size.z);
}

Vec3 Tilted(double about_y_degrees, double about_x_degrees) {
  const double a = about_y_degrees * kPi / 180, b = about_x_degrees * kPi / 180;
  return Vec3{std::sin(a), std::sin(b), std::cos(a) * std::cos(b)};
}

TEST(FitMarkingPlanes, KnownPlanesInVoxelsMillimetresAndScannerCoordinates) {
  struct Case {
    const char* name;
    Vec3 normal;  // in millimetres
    double offset;
    Vec3 voxel_size;
    double noise;  // mm along the normal
  };
  const Case cases[] = {
      {"upright, cubic", {0, 0, 1}, 90, {1, 1, 1}, 0},
      {"upright, cubic, noisy", {0, 0, 1}, 90, {1, 1, 1}, 0.4},
      {"tilted toward x", Tilted(4, 0), 96, {1, 1, 1}, 0},
      {"tilted toward y", Tilted(0, -6), 88, {1, 1, 1}, 0.25},
      {"tilted toward x and y", {0.05, -0.08, 1}, 101, {1, 1, 1}, 0},
      {"upright, anisotropic", {0, 0, 1}, 90, {0.9375, 0.9375, 1.5}, 0},
      {"tilted toward x, anisotropic", Tilted(5, 0), 95, {1.2, 0.5, 2.0}, 0},
      {"tilted toward y, anisotropic, noisy", Tilted(0, 3), 92, {1.2, 0.5, 2.0}, 0.3},
      {"tilted both ways, anisotropic, noisy", {-0.07, 0.04, 1}, 99, {0.8, 1.1, 1.6}, 0.5},
  };
  const std::string folder = TestFolder();
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    // The offsets are given along the unit normal.
    const double n_length =
        std::sqrt(c.normal.x * c.normal.x + c.normal.y * c.normal.y + c.normal.z * c.normal.z);
    c.normal = Vec3{c.normal.x / n_length, c.normal.y / n_length, c.normal.z / n_length};
    const std::string path = folder + "p_msp.txt";
    WritePointFile(path, MarkedPlane(c.normal, c.offset, c.noise, c.voxel_size));

    VolumeGeometry volume = VolumeOf(c.voxel_size);
    // Scanner: the millimetres turned by 30 degrees about z and moved by t.
    const double r = 30 * kPi / 180, t[3] = {-120, 14, -72};
    const double rotation[3][3] = {
        {std::cos(r), -std::sin(r), 0}, {std::sin(r), std::cos(r), 0}, {0, 0, 1}};
    volume.has_scanner = true;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j)
        volume.voxel_to_scanner[i][j] = rotation[i][j] * volume.voxel_size[j];
      volume.voxel_to_scanner[i][3] = t[i];
    }

    MarkingPlanes planes;
    const ReadStatus status = FitMarkingPlanes(path, &volume, &planes);
    ASSERT_TRUE(status.ok()) << status.message;
    EXPECT_EQ(planes.voxels.size(), 40u);

    // Millimetres: the plane the points were made on, their moves as residuals.
    ExpectPlane(planes.in_millimetres, Canonical(c.normal, c.offset), c.noise, c.noise);

    // Scanner: the normal turned, the offset moved by the turned normal's component along t.
    const double n[3] = {c.normal.x, c.normal.y, c.normal.z};
    double turned[3];
    for (int i = 0; i < 3; ++i)
      turned[i] = rotation[i][0] * n[0] + rotation[i][1] * n[1] + rotation[i][2] * n[2];
    ASSERT_TRUE(planes.has_scanner);
    ExpectPlane(planes.in_scanner,
                Canonical(Vec3{turned[0], turned[1], turned[2]},
                          c.offset + turned[0] * t[0] + turned[1] * t[1] + turned[2] * t[2]),
                c.noise, c.noise);

    // Voxels: p = D v, so n . D v = d, a plane of normal D n. Noise moved along the millimetre
    // normal is no longer across the voxel plane when voxels are not cubic, so the voxel fit is
    // checked exactly only without noise or with cubic voxels.
    const bool cubic = c.voxel_size.x == c.voxel_size.y && c.voxel_size.y == c.voxel_size.z;
    if (c.noise == 0 || cubic) {
      const double scale = cubic ? c.voxel_size.x : 1;
      ExpectPlane(planes.in_voxels,
                  Canonical(Vec3{c.normal.x * c.voxel_size.x, c.normal.y * c.voxel_size.y,
                                 c.normal.z * c.voxel_size.z},
                            c.offset),
                  c.noise / scale, c.noise / scale);
      // Then the voxel plane, carried into the other spaces, is the plane fitted there.
      for (const auto& [space, fit] : {std::make_pair(Space::kMillimetres, &planes.in_millimetres),
                                       std::make_pair(Space::kScanner, &planes.in_scanner)}) {
        Plane mapped;
        ASSERT_TRUE(PlaneInSpace(PlaneOf(planes.in_voxels), space, &volume, &mapped));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(mapped.normal[i], fit->normal[i], 1e-6);
        EXPECT_NEAR(mapped.offset, fit->offset, 1e-4);
      }
    }
  }
}

TEST(FitMarkingPlanes, MillimetreFitIsTheBestPlaneInMillimetresForNonCubicVoxels) {
  // Marks scattered through 10 x 10 x 4 voxels of 1 x 1 x 4 mm: thinnest along z in voxels, so
  // the voxel fit is nearly across z, but 10 x 10 x 16 mm in millimetres, where the best plane is
  // nearly across x or y. The voxel fit, scaled into millimetres, fits far worse there.
  const Vec3 size{1.0, 1.0, 4.0};
  std::vector<VoxelPoint> points;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> across(0, 10), along_z(0, 4);
  for (int i = 0; i < 40; ++i) {
    points.push_back(VoxelPoint{across(random), across(random), along_z(random)});
  }
  const std::string path = TestFolder() + "p_msp.txt";
  WritePointFile(path, points);
  const VolumeGeometry volume = VolumeOf(size);
  MarkingPlanes planes;
  ASSERT_TRUE(FitMarkingPlanes(path, &volume, &planes).ok());
  EXPECT_FALSE(planes.has_scanner);

  // The voxel plane m . v = e in millimetres: (m / D) . p = e, scaled to a unit normal.
  const PlaneFit& v = planes.in_voxels;
  const double scaled[3] = {v.normal[0] / size.x, v.normal[1] / size.y, v.normal[2] / size.z};
  const double length =
      std::sqrt(scaled[0] * scaled[0] + scaled[1] * scaled[1] + scaled[2] * scaled[2]);
  double sum_squares = 0;
  for (const VoxelPoint& p : planes.voxels) {
    const double d = (scaled[0] * p.x * size.x + scaled[1] * p.y * size.y +
                      scaled[2] * p.z * size.z - v.offset) /
                     length;
    sum_squares += d * d;
  }
  const double voxel_plane_rms_mm = std::sqrt(sum_squares / planes.voxels.size());
  EXPECT_GT(voxel_plane_rms_mm, planes.in_millimetres.rms_distance * 1.2);

  MarkingPlanes without_volume;
  ASSERT_TRUE(FitMarkingPlanes(path, nullptr, &without_volume).ok());
  EXPECT_FALSE(without_volume.has_millimetres);
  EXPECT_FALSE(without_volume.has_scanner);
}

TEST(PlaneInSpace, UnknownSpacesAreRefused) {
  const Plane plane{{0, 0, 1}, 50};
  Plane mapped{{9, 9, 9}, 9};
  EXPECT_FALSE(PlaneInSpace(plane, Space::kMillimetres, nullptr, &mapped));
  VolumeGeometry volume = GridGeometry(10, 10, 10, 1, 1, 2);
  EXPECT_FALSE(PlaneInSpace(plane, Space::kScanner, &volume, &mapped));
  volume.has_scanner = true;  // all zero: no inverse
  EXPECT_FALSE(PlaneInSpace(plane, Space::kScanner, &volume, &mapped));
  EXPECT_EQ(mapped.offset, 9);
  ASSERT_TRUE(PlaneInSpace(Plane{{0, 0, -1}, -50}, Space::kMillimetres, &volume, &mapped));
  EXPECT_EQ(mapped.normal[2], 1);
  EXPECT_EQ(mapped.offset, 100);
}

TEST(FitMarkingPlanes, RefusesFilesWithoutAPlaneNamingFileAndLines) {
  struct Case {
    const char* text;
    const char* message;  // after "PATH"
  };
  const Case cases[] = {
      {"0\n", ": it holds no lines, so no plane can be fitted"},
      {"1\n0 5 9 \t 255 5 9\n",
       ": line 2 holds fewer than three distinct points, so no plane can be fitted"},
      {"2\n0 5 9 \t 255 5 9\n0 5 9 \t 255 5 9\n",
       ": lines 2 to 3 hold fewer than three distinct points, so no plane can be fitted"},
      {"2\n0 0 0 \t 1 1 1\n2 2 2 \t 3 3 3\n",
       ": the points of lines 2 to 3 all lie on one line, so no plane can be fitted"},
      {"3\n0 5 9 \t 255 5 9\n0 9 9 \t 255 9 9\n",
       ":3: the file announces 3 lines but ends after 2"},
      {"2\n0 5 9 \t 255 5 9\n0 9 9 \t 255 9 x\n", ":3: \"x\" is not a number"},
  };
  const std::string path = TestFolder() + "bad_msp.txt";
  for (const Case& c : cases) {
    WriteText(path, c.text);
    MarkingPlanes planes;
    const ReadStatus status = FitMarkingPlanes(path, nullptr, &planes);
    EXPECT_EQ(status.exit_status, 2) << c.text;
    EXPECT_EQ(status.message, path + c.message);
  }
}

TEST(FitMarkingPlanes, RefusesPointsOutsideTheVolume) {
  // Voxels reach half a voxel around their centres: -0.5 and size - 0.5 are the volume's edges.
  const VolumeGeometry volume = GridGeometry(100, 40, 120, 1, 1, 1);
  const std::string path = TestFolder() + "p_msp.txt";
  const std::string inside = "0 5 50 \t 99 5 50\n-0.5 15 50 \t 99.5 15 119.5\n";
  struct Case {
    const char* third_line;
    const char* message;  // after "PATH", empty when accepted
  };
  const Case cases[] = {
      {"0 25 50 \t 99 39 51\n", ""},
      {"0 25 50 \t 99 39.6 51\n", ":4: a point lies outside the volume (100 x 40 x 120 voxels)"},
      {"-0.6 25 50 \t 99 39 51\n", ":4: a point lies outside the volume (100 x 40 x 120 voxels)"},
      {"0 25 120 \t 99 39 51\n", ":4: a point lies outside the volume (100 x 40 x 120 voxels)"},
  };
  for (const Case& c : cases) {
    WriteText(path, "3\n" + inside + c.third_line);
    MarkingPlanes planes;
    const ReadStatus status = FitMarkingPlanes(path, &volume, &planes);
    EXPECT_EQ(status.message, *c.message == '\0' ? "" : path + c.message) << c.third_line;
    EXPECT_TRUE(FitMarkingPlanes(path, nullptr, &planes).ok());
  }
}

}  // namespace
