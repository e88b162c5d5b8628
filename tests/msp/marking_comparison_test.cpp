#include "msp/marking_comparison.h"

#include <gtest/gtest.h>

#include <cmath>

#include "marking_files.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A volume of 1.2 x 0.5 x 2 mm voxels whose extent (voxel centres) is 0..240, 0..180 and 0..200
// mm: the marked x runs over the whole of it.
VolumeGeometry TestVolume() {
  return GridGeometry(201, 361, 101, 1.2, 0.5, 2.0);
}

const Vec3 kVoxel{1.2, 0.5, 2.0};

TEST(CompareMarkings, IdenticalFilesGiveAngleAndDistanceZero) {
  const std::string folder = TestFolder();
  const VolumeGeometry volume = TestVolume();
  for (const double noise : {0.0, 0.4}) {
    SCOPED_TRACE(noise);
    WritePointFile(folder + "a_msp.txt", MarkedPlane({0.05, -0.08, 1}, 101, noise, kVoxel));
    WritePointFile(folder + "b_msp.txt", MarkedPlane({0.05, -0.08, 1}, 101, noise, kVoxel));
    for (const VolumeGeometry* v : {&volume, static_cast<const VolumeGeometry*>(nullptr)}) {
      MarkingComparison c;
      const ReadStatus status = CompareMarkings(folder + "a_msp.txt", folder + "b_msp.txt", v, &c);
      ASSERT_TRUE(status.ok()) << status.message;
      EXPECT_EQ(c.in_millimetres, v != nullptr);
      EXPECT_NEAR(c.angle_degrees, 0, 1e-9);
      ASSERT_TRUE(c.planes.measured);
      EXPECT_NEAR(c.planes.mean, 0, 1e-9);
      EXPECT_NEAR(c.planes.largest, 0, 1e-9);
      // Each file's points lie as far from the other (the same) plane as from their own.
      EXPECT_NEAR(c.a_points_from_b, v != nullptr ? noise : c.b_points_from_a, 1e-5);
      EXPECT_NEAR(c.b_points_from_a, c.a_points_from_b, 1e-12);
    }
  }
}

TEST(CompareMarkings, KnownPairsInMillimetres) {
  // a is the plane z = 100 mm. Each b is a turned by t about the line z = 100 mm, x = 120 mm (the
  // middle of the extent in x) and moved by `shift` along its normal. Worked out by hand over x
  // in 0..240 mm, for shift 0: a point of a at x is sin t |x - 120| from b, the point of b above
  // x is tan t |x - 120| from a; means 60 sin t and 60 tan t, weighted by the planes' areas (1
  // and 1 / cos t); largest 120 tan t; the marked points (x = 0 and 240) 120 sin t and 120 tan t
  // from the other plane. For t = 0 every distance is the shift.
  struct Case {
    double degrees;
    double shift;
    double mean, largest, a_from_b, b_from_a;
  };
  auto turned = [](double degrees) {
    const double t = std::fabs(degrees) * kPi / 180;
    return Case{degrees,
                0,
                (60 * std::sin(t) + 60 * std::tan(t) / std::cos(t)) / (1 + 1 / std::cos(t)),
                120 * std::tan(t),
                120 * std::sin(t),
                120 * std::tan(t)};
  };
  const Case cases[] = {{0, 1.5, 1.5, 1.5, 1.5, 1.5},
                        {0, -0.75, 0.75, 0.75, 0.75, 0.75},
                        turned(1),
                        turned(3),
                        turned(-7)};
  const std::string folder = TestFolder();
  const VolumeGeometry volume = TestVolume();
  WritePointFile(folder + "a_msp.txt", MarkedPlane({0, 0, 1}, 100, 0, kVoxel));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees, shift " << c.shift);
    const double t = c.degrees * kPi / 180;
    const Vec3 normal{std::sin(t), 0, std::cos(t)};
    const double offset = 120 * std::sin(t) + 100 * std::cos(t) + c.shift;
    WritePointFile(folder + "b_msp.txt", MarkedPlane(normal, offset, 0, kVoxel));
    MarkingComparison got;
    ASSERT_TRUE(CompareMarkings(folder + "a_msp.txt", folder + "b_msp.txt", &volume, &got).ok());
    EXPECT_NEAR(got.angle_degrees, std::fabs(c.degrees), 1e-5);
    ASSERT_TRUE(got.planes.measured);
    EXPECT_NEAR(got.planes.mean, c.mean, 1e-4);
    EXPECT_NEAR(got.planes.largest, c.largest, 1e-4);
    EXPECT_NEAR(got.a_points_from_b, c.a_from_b, 1e-4);
    EXPECT_NEAR(got.b_points_from_a, c.b_from_a, 1e-4);
  }
}

TEST(CompareMarkings, WithoutAVolumeInVoxelsAcrossThePoints) {
  // Voxels of 2 mm along z: a is z = 50 voxels, b is z = 50.5 voxels; 0.5 voxels apart
  // everywhere, and the points' extent needs no volume.
  const std::string folder = TestFolder();
  const Vec3 voxel{1, 1, 2};
  WritePointFile(folder + "a_msp.txt", MarkedPlane({0, 0, 1}, 100, 0, voxel));
  WritePointFile(folder + "b_msp.txt", MarkedPlane({0, 0, 1}, 101, 0, voxel));
  MarkingComparison got;
  ASSERT_TRUE(CompareMarkings(folder + "a_msp.txt", folder + "b_msp.txt", nullptr, &got).ok());
  EXPECT_FALSE(got.in_millimetres);
  EXPECT_NEAR(got.planes.mean, 0.5, 1e-6);
  EXPECT_NEAR(got.planes.largest, 0.5, 1e-6);
  EXPECT_NEAR(got.a_points_from_b, 0.5, 1e-6);
}

TEST(CompareMarkings, ARefusedFileRefusesThePair) {
  const std::string folder = TestFolder();
  WritePointFile(folder + "a_msp.txt", MarkedPlane({0, 0, 1}, 100, 0, kVoxel));
  WriteText(folder + "b_msp.txt", "2\n0 0 0 \t 1 1 1\n2 2 2 \t 3 3 3\n");
  MarkingComparison got;
  for (const auto& [first, second] :
       {std::pair{"a_msp.txt", "b_msp.txt"}, std::pair{"b_msp.txt", "a_msp.txt"}}) {
    const ReadStatus status = CompareMarkings(folder + first, folder + second, nullptr, &got);
    EXPECT_EQ(status.exit_status, 2);
    EXPECT_EQ(status.message, folder +
                                  "b_msp.txt: the points of lines 2 to 3 all lie on one "
                                  "line, so no plane can be fitted");
  }
}

}  // namespace
