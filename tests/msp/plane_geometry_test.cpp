#include "msp/plane_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

Plane UnitPlane(double nx, double ny, double nz, double offset_along_unit) {
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  return Plane{{nx / length, ny / length, nz / length}, offset_along_unit};
}

TEST(PlaneAngle, KnownAnglesInDegrees) {
  struct Case {
    Plane a, b;
    double degrees;
  };
  const double t = 3 * kPi / 180;
  const Case cases[] = {
      {UnitPlane(0, 0, 1, 5), UnitPlane(0, 0, 1, 9), 0},
      {UnitPlane(0, 0, 1, 5), UnitPlane(0, 0, -1, 5), 0},  // the same plane, normal turned
      {UnitPlane(0, 0, 1, 0), UnitPlane(std::sin(t), 0, std::cos(t), 0), 3},
      {UnitPlane(0, 0, 1, 0), UnitPlane(0, -std::sin(t), std::cos(t), 0), 3},
      {UnitPlane(0, 0, 1, 0), UnitPlane(1, 0, 0, 0), 90},
      {UnitPlane(1, 1, 0, 0), UnitPlane(1, 0, 0, 0), 45},
      {UnitPlane(1, 1, 0, 0), UnitPlane(-1, 0, 0, 0), 45},                  // never more than 90
      {UnitPlane(1, 0, 1e-9, 0), UnitPlane(1, 0, 0, 0), 1e-9 * 180 / kPi},  // accurate near 0
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(PlaneAngleDegrees(c.a, c.b), c.degrees, 1e-9 * std::max(1.0, c.degrees));
    EXPECT_NEAR(PlaneAngleDegrees(c.b, c.a), c.degrees, 1e-9 * std::max(1.0, c.degrees));
  }
  EXPECT_GT(PlaneAngleDegrees(cases[7].a, cases[7].b), 0.5e-9 * 180 / kPi);
}

// The separation by brute force: points of each plane above a fine grid of the rectangle that
// the box spans on the two axes other than `k`, each at its distance from the other plane.
PlaneSeparation SampledSeparation(const Plane& a, const Plane& b, const Box& box, int k) {
  const int sa = (k + 1) % 3, ta = (k + 2) % 3;
  constexpr int kSteps = 400;
  double weighted_sum = 0, weight_total = 0, largest = 0;
  for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
    double sum = 0;
    for (int i = 0; i < kSteps; ++i) {
      for (int j = 0; j < kSteps; ++j) {
        double p[3];
        // Cell centres, so that the sum is the midpoint rule over the rectangle.
        p[sa] = box.low[sa] + (i + 0.5) / kSteps * (box.high[sa] - box.low[sa]);
        p[ta] = box.low[ta] + (j + 0.5) / kSteps * (box.high[ta] - box.low[ta]);
        p[k] = (from.offset - from.normal[sa] * p[sa] - from.normal[ta] * p[ta]) / from.normal[k];
        sum += DistanceFromPlane(to, VoxelPoint{p[0], p[1], p[2]});
      }
    }
    for (const double s : {box.low[sa], box.high[sa]}) {
      for (const double u : {box.low[ta], box.high[ta]}) {
        double p[3];
        p[sa] = s;
        p[ta] = u;
        p[k] = (from.offset - from.normal[sa] * s - from.normal[ta] * u) / from.normal[k];
        largest = std::max(largest, DistanceFromPlane(to, VoxelPoint{p[0], p[1], p[2]}));
      }
    }
    const double weight = 1 / std::fabs(from.normal[k]);
    weighted_sum += weight * sum / (kSteps * kSteps);
    weight_total += weight;
  }
  PlaneSeparation s;
  s.measured = true;
  s.mean = weighted_sum / weight_total;
  s.largest = largest;
  return s;
}

TEST(PlaneSeparation, ParallelPlanesAreTheirOffsetsApartEverywhere) {
  const Box box{{0, 0, 0}, {255, 180, 200}};
  for (const Plane& a : {UnitPlane(0, 0, 1, 90), UnitPlane(0.1, -0.05, 1, 90)}) {
    Plane b = a;
    b.offset += 1.75;
    const PlaneSeparation s = SeparationAcrossBox(a, b, box);
    ASSERT_TRUE(s.measured);
    EXPECT_NEAR(s.mean, 1.75, 1e-9);
    EXPECT_NEAR(s.largest, 1.75, 1e-9);
  }
}

TEST(PlaneSeparation, PlanesCrossingInTheMiddle) {
  // a is z = 100; b is a turned by t about the line z = 100, x = 50 (the middle of x 0..100).
  // A point of a at x is |sin t (x - 50)| from b; the point of b above x is |tan t (x - 50)| from
  // a. Over x in 0..100 the means are 25 sin t and 25 tan t, weighted by the planes' areas above
  // the rectangle (1 and 1 / cos t); the largest is 50 tan t.
  const double t = 4 * kPi / 180;
  const Plane a = UnitPlane(0, 0, 1, 100);
  const Plane b{{std::sin(t), 0, std::cos(t)}, 50 * std::sin(t) + 100 * std::cos(t)};
  const Box box{{0, 0, 0}, {100, 60, 200}};
  const PlaneSeparation s = SeparationAcrossBox(a, b, box);
  ASSERT_TRUE(s.measured);
  const double want_mean =
      (25 * std::sin(t) + 25 * std::tan(t) / std::cos(t)) / (1 + 1 / std::cos(t));
  EXPECT_NEAR(s.mean, want_mean, 1e-9);
  EXPECT_NEAR(s.largest, 50 * std::tan(t), 1e-9);
}

TEST(PlaneSeparation, AgreesWithSamplingForObliquePairs) {
  struct Case {
    Plane a, b;
    Box box;
    int crossing_axis;
  };
  const Case cases[] = {
      // Crossing inside the box along a slanted line.
      {UnitPlane(0.05, 0.02, 1, 91),
       UnitPlane(-0.03, 0.04, 1, 90.5),
       {{0, 0, 0}, {255, 170, 180}},
       2},
      // Not crossing inside: one side throughout.
      {UnitPlane(0.05, 0.02, 1, 91), UnitPlane(0.04, 0.02, 1, 80), {{0, 0, 0}, {255, 170, 180}}, 2},
      // Planes nearly across x, one normal turned the other way.
      {UnitPlane(1, 0.1, 0.05, 64),
       UnitPlane(-1, -0.08, 0.01, -65),
       {{0, 10, 0}, {128, 150, 120}},
       0},
      // Across y, in millimetre-like units.
      {UnitPlane(0.2, 1, 0, 80), UnitPlane(0.1, 1, 0.1, 82), {{0, 0, 0}, {180, 240, 210}}, 1},
  };
  for (const Case& c : cases) {
    const PlaneSeparation got = SeparationAcrossBox(c.a, c.b, c.box);
    const PlaneSeparation want = SampledSeparation(c.a, c.b, c.box, c.crossing_axis);
    ASSERT_TRUE(got.measured);
    EXPECT_NEAR(got.mean, want.mean, 1e-4 * std::max(1.0, want.mean));
    EXPECT_NEAR(got.largest, want.largest, 1e-9 * std::max(1.0, want.largest));
    const PlaneSeparation swapped = SeparationAcrossBox(c.b, c.a, c.box);
    EXPECT_NEAR(swapped.mean, got.mean, 1e-12 * std::max(1.0, got.mean));
  }
}

TEST(PlaneSeparation, FlatExtentsAndPerpendicularPlanes) {
  // The points of both files on one slice: the box is flat in y, the mean is over a segment.
  const Plane a = UnitPlane(0, 0, 1, 10);
  const Plane b{{0.6, 0, 0.8}, 0.6 * 50 + 0.8 * 10};  // crosses a at x = 50
  const PlaneSeparation on_segment = SeparationAcrossBox(a, b, Box{{0, 7, 0}, {100, 7, 20}});
  ASSERT_TRUE(on_segment.measured);
  // Over x in 0..100: a's points 0.6 |x - 50| from b (mean 15), b's 0.75 |x - 50| from a (mean
  // 18.75), weighted 1 and 1 / 0.8.
  EXPECT_NEAR(on_segment.mean, (15 + 18.75 / 0.8) / (1 + 1 / 0.8), 1e-9);
  EXPECT_NEAR(on_segment.largest, 37.5, 1e-9);

  const PlaneSeparation at_point = SeparationAcrossBox(a, b, Box{{20, 7, 0}, {20, 7, 20}});
  EXPECT_NEAR(at_point.mean, (18 + 22.5 / 0.8) / (1 + 1 / 0.8), 1e-9);

  EXPECT_FALSE(SeparationAcrossBox(UnitPlane(0, 0, 1, 0), UnitPlane(1, 0, 0, 0),
                                   Box{{0, 0, 0}, {10, 10, 10}})
                   .measured);
}

TEST(PlaneDistances, PointsAndBoxes) {
  const Plane plane = UnitPlane(0, 0, 2, 3);  // z = 3
  const std::vector<VoxelPoint> a = {{0, 0, 1}, {5, -2, 4}}, b = {{-1, 9, 3}};
  EXPECT_DOUBLE_EQ(DistanceFromPlane(plane, a[0]), 2);
  EXPECT_DOUBLE_EQ(MeanDistanceFromPlane(plane, a), 1.5);
  const Box box = BoundingBox(a, b);
  EXPECT_EQ(std::vector<double>(box.low, box.low + 3), (std::vector<double>{-1, -2, 1}));
  EXPECT_EQ(std::vector<double>(box.high, box.high + 3), (std::vector<double>{5, 9, 4}));
}

}  // namespace
