// The cubic B-spline resampling: it passes through every original value, moves a volume by whole
// voxels exactly, reproduces a ramp between the voxels, keeps within the limits it is given, and
// gives the same values whatever the number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "marking/align/cubic_bspline.h"

namespace {

const int kSize[3] = {16, 13, 11};
constexpr size_t kCount = 16 * 13 * 11;

size_t At(int x, int y, int z) { return x + kSize[0] * (y + size_t{13} * z); }

std::vector<float> Resampled(std::vector<float> values, const Affine3& map,
                             const ResampleLimits& limits = {}, int threads = 2) {
  CubicBSplineCoefficients(values.data(), kSize, threads);
  std::vector<float> out(kCount);
  ResampleCubicBSpline(values.data(), kSize, map, limits, out.data(), threads);
  return out;
}

std::vector<float> Pattern() {
  std::vector<float> values(kCount);
  for (size_t i = 0; i < kCount; ++i) values[i] = static_cast<float>((i * 7919) % 251);
  return values;
}

Affine3 Shift(double dx, double dy, double dz) {
  Affine3 map;
  map.m[0][3] = dx;
  map.m[1][3] = dy;
  map.m[2][3] = dz;
  return map;
}

TEST(CubicBSpline, PassesThroughTheValuesAndMovesByWholeVoxelsExactly) {
  const std::vector<float> values = Pattern();
  const std::vector<float> same = Resampled(values, Affine3());
  for (size_t i = 0; i < kCount; ++i) ASSERT_NEAR(same[i], values[i], 1e-3) << i;

  const std::vector<float> moved = Resampled(values, Shift(1, -2, 1), ResampleLimits{-7, -1e9f, 1e9f});
  for (int z = 0; z < kSize[2]; ++z)
    for (int y = 0; y < kSize[1]; ++y)
      for (int x = 0; x < kSize[0]; ++x) {
        const int sx = x + 1, sy = y - 2, sz = z + 1;
        const bool inside = sx < kSize[0] && sy >= 0 && sz < kSize[2];
        ASSERT_NEAR(moved[At(x, y, z)], inside ? values[At(sx, sy, sz)] : -7, 1e-3)
            << x << " " << y << " " << z;
      }
}

TEST(CubicBSpline, ReproducesARampBetweenTheVoxels) {
  std::vector<float> ramp(kCount);
  for (int z = 0; z < kSize[2]; ++z)
    for (int y = 0; y < kSize[1]; ++y)
      for (int x = 0; x < kSize[0]; ++x) ramp[At(x, y, z)] = 2.0f * x + 3.0f * y - z;
  const std::vector<float> out = Resampled(ramp, Shift(0.37, -0.41, 0.25));
  // Away from the ends, where the mirrored boundary bends the ramp.
  for (int z = 4; z < kSize[2] - 4; ++z)
    for (int y = 4; y < kSize[1] - 4; ++y)
      for (int x = 4; x < kSize[0] - 4; ++x)
        ASSERT_NEAR(out[At(x, y, z)], 2 * (x + 0.37) + 3 * (y - 0.41) - (z + 0.25), 0.02);
}

TEST(CubicBSpline, KeepsWithinItsLimits) {
  // A sharp step rings on both sides once moved by half a voxel.
  std::vector<float> step(kCount);
  for (size_t i = 0; i < kCount; ++i) step[i] = (i % kSize[0]) < 8 ? 0.0f : 100.0f;
  const std::vector<float> free = Resampled(step, Shift(0.5, 0, 0));
  EXPECT_LT(*std::min_element(free.begin(), free.end()), -1.0f);
  EXPECT_GT(*std::max_element(free.begin(), free.end()), 101.0f);
  const std::vector<float> kept = Resampled(step, Shift(0.5, 0, 0), ResampleLimits{0, 0, 100});
  EXPECT_EQ(*std::min_element(kept.begin(), kept.end()), 0.0f);
  EXPECT_EQ(*std::max_element(kept.begin(), kept.end()), 100.0f);
}

TEST(CubicBSpline, TheThreadsShareTheWorkWithoutChangingIt) {
  Affine3 turn = Shift(0.3, 0.2, -0.1);
  turn.m[0][1] = 0.1;
  turn.m[1][0] = -0.1;
  const std::vector<float> values = Pattern();
  EXPECT_EQ(Resampled(values, turn, {}, 1), Resampled(values, turn, {}, 2));
  EXPECT_EQ(Resampled(values, turn, {}, 1), Resampled(values, turn, {}, 3));
}

}  // namespace
