/*
 * Tests FitPlane, the least-squares plane through voxel points. Points on a known plane,
 * optionally moved along its normal by seeded uniform noise, are fitted back and the normal's sign
 * rule is checked. Slice lines turned into voxels by MarkedVoxels are fitted too. Degenerate input
 * must give a status instead of a plane, and PlaneFitLogLine's text is pinned. SymmetricEigen3 is
 * checked separately, against matrices with known eigenvalues.
 */
#include "marking/points/plane_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "marking/points/symmetric_eigen3.h"

namespace {

struct Vec {
  double x, y, z;
};

Vec Normalised(Vec v) {
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return Vec{v.x / n, v.y / n, v.z / n};
}

Vec Cross(Vec a, Vec b) {
  return Vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Takes the fitted normal as a plain array, since PlaneFit stores it that way.
double Dot(const double n[3], Vec v) {
  return n[0] * v.x + n[1] * v.y + n[2] * v.z;
}

// Points of the plane through `centre` with normal `normal`, on a grid spanning 200 voxels, each
// moved along the normal by `noise` (a uniform amount in -noise..noise, fixed seed).
std::vector<VoxelPoint> PlanePoints(Vec normal, Vec centre, double noise, double* true_rms) {
  const Vec n = Normalised(normal);
  // a and b are unit vectors spanning the plane: a is perpendicular to n and the y axis, and b to
  // n and a. n must not be parallel to the y axis, or the cross product is zero.
  const Vec a = Normalised(Cross(n, Vec{0, 1, 0}));
  const Vec b = Cross(n, a);
  // A fixed seed draws the same noise on every run, so the tolerances below hold every time.
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> shift(-noise, noise);
  std::vector<VoxelPoint> points;
  double sum_squares = 0;
  for (int i = 0; i < 20; ++i) {
    for (int j = 0; j < 2; ++j) {  // like the marking: two end points per slice
      // 20 rows of 2 end points give 40 points. u is −100 or +100, and v runs from −95 to 95 in
      // steps of 10.
      const double u = -100 + 200.0 * j, v = -95 + 10.0 * i;
      // Without noise no random number is drawn, so every point lies exactly on the plane.
      const double d = noise > 0 ? shift(random) : 0.0;
      sum_squares += d * d;
      points.push_back(VoxelPoint{centre.x + u * a.x + v * b.x + d * n.x,
                                  centre.y + u * a.y + v * b.y + d * n.y,
                                  centre.z + u * a.z + v * b.z + d * n.z});
    }
  }
  *true_rms = std::sqrt(sum_squares / points.size());
  return points;
}

TEST(PlaneFit, RecoversAnObliquePlane) {
  const Vec normal = Normalised(Vec{0.15, -0.1, 1.0});  // largest component positive already
  const Vec centre{128, 90, 91};
  for (const double noise : {0.0, 0.5}) {
    SCOPED_TRACE(testing::Message() << "noise " << noise);
    double true_rms;
    const PlaneFit fit = FitPlane(PlanePoints(normal, centre, noise, &true_rms));
    ASSERT_EQ(fit.status, PlaneFitStatus::kFitted);
    EXPECT_NEAR(std::hypot(fit.normal[0], fit.normal[1], fit.normal[2]), 1.0, 1e-12);
    const double cosine =
        fit.normal[0] * normal.x + fit.normal[1] * normal.y + fit.normal[2] * normal.z;
    if (noise == 0.0) {
      EXPECT_NEAR(cosine, 1.0, 1e-12);
      // A plane n·p = offset through centre has offset n·centre.
      EXPECT_NEAR(fit.offset, Dot(fit.normal, centre), 1e-9);
      EXPECT_LT(fit.rms_distance, 1e-9);
      EXPECT_LT(fit.max_distance, 1e-9);
    } else {
      // cos(0.01) is about 0.99995.
      EXPECT_GT(cosine, std::cos(0.01));  // within 0.01 rad of the true normal
      EXPECT_NEAR(fit.offset, Dot(fit.normal, centre), 1.0);
      // Least squares: never worse than the true plane, and close to it.
      EXPECT_LE(fit.rms_distance, true_rms + 1e-12);
      // At most 20% of the noise may be absorbed by the fitted plane.
      EXPECT_GT(fit.rms_distance, 0.8 * true_rms);
      // No point is moved more than `noise` along the true normal. The extra 0.2 allows for the
      // fitted plane's small tilt.
      EXPECT_LE(fit.max_distance, noise + 0.2);
      EXPECT_GE(fit.max_distance, fit.rms_distance);
    }
  }
}

TEST(PlaneFit, NormalSignMakesTheLargestComponentPositive) {
  double unused;
  // The normal (0.2, 0.1, −1) has its largest component on z and negative, so the fit must flip it
  // to (−0.2, −0.1, 1), normalised.
  const PlaneFit fit = FitPlane(PlanePoints(Vec{0.2, 0.1, -1.0}, Vec{10, 20, 30}, 0, &unused));
  ASSERT_EQ(fit.status, PlaneFitStatus::kFitted);
  const Vec want = Normalised(Vec{-0.2, -0.1, 1.0});
  EXPECT_NEAR(fit.normal[0], want.x, 1e-12);
  EXPECT_NEAR(fit.normal[1], want.y, 1e-12);
  EXPECT_NEAR(fit.normal[2], want.z, 1e-12);
  EXPECT_NEAR(fit.offset, want.x * 10 + want.y * 20 + want.z * 30, 1e-9);
}

TEST(PlaneFit, MarkedLinesOfAVerticalPlaneFitExactly) {
  // Every line vertical at column 89 on slices 64..116: the plane z = 89.
  SliceLine lines[5];
  // Lines from (89, 0) to (89, 255) on slices 64, 77, 90, 103 and 116.
  for (int i = 0; i < 5; ++i) lines[i] = SliceLine{89, 0, 89, 255, 64 + 13 * i};
  const PlaneFit fit =
      FitPlane(MarkedVoxels(lines, 5, kOrientationSagittal, MarkedVolumeSize{256, 160, 181}));
  ASSERT_EQ(fit.status, PlaneFitStatus::kFitted);
  EXPECT_NEAR(fit.normal[2], 1.0, 1e-12);
  EXPECT_NEAR(fit.offset, 89.0, 1e-9);
  // The normal prints with four decimals; offset, RMS and max print with two.
  EXPECT_EQ(
      PlaneFitLogLine(fit),
      "Plane fit: normal (0.0000, 0.0000, 1.0000), offset 89.00, RMS 0.00, max 0.00 voxels\n");
}

TEST(PlaneFit, DegenerateInputIsRefusedClearly) {
  struct Case {
    const char* name;
    std::vector<VoxelPoint> points;
    PlaneFitStatus want;
  };
  // Repeated points count once. Four copies of one point, or two points each given twice, are too
  // few. Three distinct points pass the count, so the last case reaches the line check.
  const Case cases[] = {
      {"none", {}, PlaneFitStatus::kTooFewPoints},
      {"one", {{1, 2, 3}}, PlaneFitStatus::kTooFewPoints},
      {"one repeated", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, PlaneFitStatus::kTooFewPoints},
      // Two slices on the same y with the same line: two distinct points only.
      {"two repeated",
       {{0, 64, 89}, {255, 64, 90}, {0, 64, 89}, {255, 64, 90}},
       PlaneFitStatus::kTooFewPoints},
      {"collinear",
       {{0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {3, 6, 9}, {10, 20, 30}},
       PlaneFitStatus::kCollinear},
      {"collinear oblique",
       {{0, 64, 89.5}, {255, 64, 90}, {127.5, 64, 89.75}},
       PlaneFitStatus::kCollinear},
  };
  for (const Case& c : cases) {
    const PlaneFit fit = FitPlane(c.points);
    EXPECT_EQ(fit.status, c.want) << c.name;
  }
  EXPECT_EQ(PlaneFitLogLine(FitPlane({})), "Plane fit: not enough distinct points\n");
  // cases[4] is the "collinear" case.
  EXPECT_EQ(PlaneFitLogLine(FitPlane(cases[4].points)), "Plane fit: points lie on one line\n");
}

TEST(PlaneFit, LogLineFormIsFixed) {
  PlaneFit fit;
  fit.status = PlaneFitStatus::kFitted;
  fit.normal[0] = 0.99811;
  fit.normal[1] = 0.04361;
  fit.normal[2] = -0.04359;
  fit.offset = 90.1234;
  fit.rms_distance = 0.2149;
  fit.max_distance = 0.4751;
  // Values are rounded, not cut off: 0.4751 prints as 0.48 and −0.04359 as −0.0436.
  EXPECT_EQ(PlaneFitLogLine(fit),
            "Plane fit: normal (0.9981, 0.0436, -0.0436), offset 90.12, RMS 0.21, max 0.48 "
            "voxels\n");
}

TEST(SymmetricEigen3, DecomposesRotatedAndRepeatedSpectra) {
  // R diag(1, 2, 3) R^T for a rotation R, and two matrices with repeated eigenvalues.
  const double c = std::cos(0.7), s = std::sin(0.7);
  // r is a rotation about z by 0.7 rad times a rotation about x by 0.7 rad. It is therefore
  // orthogonal, and r·diag(3, 1, 2)·rᵀ has eigenvalues 1, 2 and 3.
  const double r[3][3] = {{c, -s * c, s * s}, {s, c * c, -c * s}, {0, s, c}};
  const double spectrum[3] = {3, 1, 2};
  double rotated[3][3] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Entry (i, j) of r·diag·rᵀ is the sum over k of r[i][k]·λk·r[j][k].
      for (int k = 0; k < 3; ++k) rotated[i][j] += r[i][k] * spectrum[k] * r[j][k];
    }
  }
  const double repeated[3][3] = {{2, 0, 0}, {0, 7, 0}, {0, 0, 2}};
  const double identity5[3][3] = {{5, 0, 0}, {0, 5, 0}, {0, 0, 5}};
  struct Case {
    const double (*a)[3];
    double want[3];
  };
  // The expected values are ascending although the spectrum was given as 3, 1, 2. SymmetricEigen3
  // must therefore return them sorted ascending.
  const Case cases[] = {{rotated, {1, 2, 3}}, {repeated, {2, 2, 7}}, {identity5, {5, 5, 5}}};
  for (const Case& k : cases) {
    double values[3], vectors[3][3];
    SymmetricEigen3(k.a, values, vectors);
    for (int e = 0; e < 3; ++e) {
      EXPECT_NEAR(values[e], k.want[e], 1e-12);
      // A v = lambda v for the column, and the column has unit length.
      double length = 0;
      for (int i = 0; i < 3; ++i) {
        double av = 0;
        for (int j = 0; j < 3; ++j) av += k.a[i][j] * vectors[j][e];
        // Checking A v = λ v column by column works even where a repeated eigenvalue leaves the
        // eigenvectors without a single answer.
        EXPECT_NEAR(av, values[e] * vectors[i][e], 1e-12);
        length += vectors[i][e] * vectors[i][e];
      }
      EXPECT_NEAR(length, 1.0, 1e-12);
    }
  }
}

}  // namespace
