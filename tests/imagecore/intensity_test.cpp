/*
 * Checks the intensity routines on small images and scenes built from listed values: the maximum
 * of an image and of a volume, the volume histogram, the trimmed maximum and the linear stretch.
 * Each case compares the result with worked numbers. Where a routine takes a scene, the test also
 * checks that the voxels are unchanged and what the routine leaves in max_value. The death test
 * expects the process-ending allocation failure with status 255.
 */
#include "imagecore/intensity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <vector>

#include "test_support.h"

namespace {

using ::testing::ExitedWithCode;

TEST(MaximumValueTest, ImageMaximumMayBeNegative) {
  Image* single = ImageOf(1, 1, {42});
  Image* negative = ImageOf(2, 2, {-5, -5, -5, -5});
  Image* mixed = ImageOf(3, 1, {-7, 12, 3});
  EXPECT_EQ(MaximumValue(single), 42);
  EXPECT_EQ(MaximumValue(negative), -5);
  EXPECT_EQ(MaximumValue(mixed), 12);
  DestroyImage(single);
  DestroyImage(negative);
  DestroyImage(mixed);
}

// Unlike the image form, the volume maximum is floored at 0 and written into max_value; the 12345
// set first shows the old value is overwritten, not kept.
TEST(MaximumValue3Test, NeverBelowZeroAndStored) {
  struct Case {
    std::vector<int> voxels;
    int expected;
  };
  const Case cases[] = {
      {{3, 9, 4}, 9}, {{-5, -5, -5}, 0}, {{0, 0, 0}, 0}, {{INT_MAX, -1, INT_MIN}, INT_MAX}};
  for (const Case& c : cases) {
    Scene* scene = SceneOf(3, 1, 1, c.voxels);
    scene->max_value = 12345;
    EXPECT_EQ(MaximumValue3(scene), c.expected);
    EXPECT_EQ(scene->max_value, c.expected);
    DestroyScene(scene);
  }
}

// There is one bin per value from 0 to the maximum, so {0, 0, 3, -2} gives four bins counting 2,
// 0, 0, 1, and the -2 falls in none of them.
TEST(Histogram3Test, CountsEachValueAndSkipsNegatives) {
  Scene* scene = SceneOf(4, 1, 1, {0, 0, 3, -2});
  Curve* h = Histogram3(scene);
  ASSERT_EQ(h->npoints, 4);
  EXPECT_EQ(std::vector<double>(h->yval, h->yval + 4), (std::vector<double>{2, 0, 0, 1}));
  EXPECT_EQ(std::vector<double>(h->xval, h->xval + 4), (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(scene->max_value, 3);
  EXPECT_EQ(VoxelsOf(scene), (std::vector<int>{0, 0, 3, -2}));
  DestroyCurve(h);
  DestroyScene(scene);
}

// A maximum of INT_MAX asks for more bins than can be allocated, so the process ends with the
// allocation message and status 255.
TEST(Histogram3DeathTest, MaximumOfIntMaxEndsWithTheAllocationMessage) {
  Scene* scene = SceneOf(1, 1, 1, {INT_MAX});
  EXPECT_EXIT(Histogram3(scene), ExitedWithCode(255),
              ErrorMessage("Cannot allocate memory space", "AllocDoubleArray"));
  DestroyScene(scene);
}

// Builds a one-row scene holding first, first + 1, and so on for count voxels, so Ramp(1, 100)
// holds 1..100.
Scene* Ramp(int first, int count) {
  std::vector<int> values(count);
  std::iota(values.begin(), values.end(), first);
  return SceneOf(count, 1, 1, values);
}

// Worked example: at 0.1 of 100 voxels, the walk down from 100 counts ten voxels, 100 to 91, and
// stops at 91. Empty bins between values cost nothing. Fractions are clamped to 0..1. Negative
// voxels are never counted, so a fraction that would need them ends at 0.
TEST(MaximumValue3NoOutlierTest, WalksDownFromTheBrightestVoxel) {
  struct Case {
    const char* name;
    Scene* scene;
    double fraction;
    int expected;
  };
  const Case cases[] = {
      {"1..100 at 0.1", Ramp(1, 100), 0.1, 91},
      {"1..100 at 0", Ramp(1, 100), 0.0, 100},
      {"1..10 at 0.1 (n = 1)", Ramp(1, 10), 0.1, 10},
      {"empty bins passed", SceneOf(4, 1, 1, {0, 5, 5, 9}), 0.5, 5},
      {"equal values count one by one", SceneOf(4, 1, 1, {7, 7, 7, 1}), 0.75, 7},
      {"whole volume ends on the lowest bin", SceneOf(2, 2, 1, {2, 4, 6, 8}), 1.0, 2},
      {"fraction above 1 is clamped", SceneOf(2, 2, 1, {2, 4, 6, 8}), 5.0, 2},
      {"negative fraction is clamped", SceneOf(2, 2, 1, {2, 4, 6, 8}), -0.5, 8},
      {"skipped negatives cannot walk below 0", SceneOf(4, 1, 1, {-1, -1, 3, 3}), 1.0, 0},
      {"y and z enter the count", SceneOf(2, 5, 10, std::vector<int>(100, 4)), 0.5, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene* scene = c.scene;
    const std::vector<int> before = VoxelsOf(scene);
    EXPECT_EQ(MaximumValue3_no_outlier(scene, c.fraction), c.expected);
    EXPECT_EQ(scene->max_value, *std::max_element(before.begin(), before.end()) > 0
                                    ? *std::max_element(before.begin(), before.end())
                                    : 0);
    EXPECT_EQ(VoxelsOf(scene), before);
    DestroyScene(scene);
  }
}

// f1..f2 is mapped onto g1..g2 and clamped beyond it: in the first case 15 lies halfway and gives
// 50, while 9 and 21 give 0 and 100.
struct StretchCase {
  int f1, f2, g1, g2;
  std::vector<int> in, expected;
};

// In the last case, 1 goes to INT_MIN + (2^32 - 1) / 255 = -2147483648 + 16843009 = -2130640639, a
// step that only holds if the differences are taken wider than int.
const StretchCase kStretchCases[] = {
    {10, 20, 0, 100, {9, 15, 20, 21, 10}, {0, 50, 100, 100, 0}},
    {0, 510, 0, 255, {3, 510, 0, 511}, {1, 255, 0, 255}},      // 1.5 truncates to 1
    {0, 0, 0, 255, {-1, 0, 7, 0}, {0, 255, 255, 255}},         // f1 == f2: a step
    {100, 50, 0, 255, {70, 120, 100, 99}, {0, 255, 255, 0}},   // f2 < f1: a threshold at f1
    {0, 10, 255, 0, {5, 0, 10, 11}, {127, 255, 0, 0}},         // falling: 127.5 truncates to 127
    {-10, 10, -100, 100, {-5, -1, 1, 5}, {-50, -10, 10, 50}},  // truncation toward zero
    {-3, 3, -10, 10, {-1, 1, -3, 3}, {-3, 3, -10, 10}},        // -3.33 gives -3, not -4
    // Ranges wider than an int: the differences must not wrap.
    {INT_MIN, INT_MAX, 0, 255, {INT_MIN, INT_MAX, 0, -1}, {0, 255, 127, 127}},
    {0, 255, INT_MIN, INT_MAX, {0, 255, 1, 254}, {INT_MIN, INT_MAX, -2130640639, 2130640638}},
};

// The image and scene forms must give the same values and leave their inputs unchanged; the scene
// lays the values along z.
TEST(LinearStretchTest, ImageAndSceneShareTheMapping) {
  for (const StretchCase& c : kStretchCases) {
    SCOPED_TRACE(testing::Message() << c.f1 << ".." << c.f2 << " -> " << c.g1 << ".." << c.g2);
    const int n = static_cast<int>(c.in.size());
    Image* image = ImageOf(n, 1, c.in);
    Image* stretched = LinearStretch(image, c.f1, c.f2, c.g1, c.g2);
    EXPECT_EQ(PixelsOf(stretched), c.expected);
    EXPECT_EQ(PixelsOf(image), c.in);
    DestroyImage(stretched);
    DestroyImage(image);

    Scene* scene = SceneOf(1, 1, n, c.in);
    Scene* stretched3 = LinearStretch3(scene, c.f1, c.f2, c.g1, c.g2);
    EXPECT_EQ(VoxelsOf(stretched3), c.expected);
    EXPECT_EQ(VoxelsOf(scene), c.in);
    DestroyScene(stretched3);
    DestroyScene(scene);
  }
}

// The output keeps the sizes and voxel spacing but gets no maximum computed for it; 100 within
// 0..300 becomes 100 * 255 / 300 = 85.
TEST(LinearStretch3Test, CopiesVoxelSizesAndLeavesMaxValueZero) {
  Scene* scene = SceneOf(2, 2, 1, {0, 100, 200, 300});
  scene->dx = 0.5f;
  scene->dy = 0.75f;
  scene->dz = 1.5f;
  scene->max_value = 300;
  Scene* out = LinearStretch3(scene, 0, 300, 0, 255);
  EXPECT_EQ(out->xsize, 2);
  EXPECT_EQ(out->ysize, 2);
  EXPECT_EQ(out->zsize, 1);
  EXPECT_EQ(out->dx, 0.5f);
  EXPECT_EQ(out->dy, 0.75f);
  EXPECT_EQ(out->dz, 1.5f);
  EXPECT_EQ(out->max_value, 0);
  EXPECT_EQ(VoxelsOf(out), (std::vector<int>{0, 85, 170, 255}));
  DestroyScene(out);
  DestroyScene(scene);
}

TEST(LinearStretch3Test, AllZeroVolumeLoadsAsWhite) {
  // Loading stretches 0..max onto 0..255; a maximum of 0 is a step, so zeros become 255.
  Scene* scene = SceneOf(2, 1, 1, {0, 0});
  Scene* out = LinearStretch3(scene, 0, MaximumValue3(scene), 0, 255);
  EXPECT_EQ(VoxelsOf(out), (std::vector<int>{255, 255}));
  DestroyScene(out);
  DestroyScene(scene);
}

}  // namespace
