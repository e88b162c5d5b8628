/*
 * Checks FillSliceImages against stretching the whole volume with LinearStretch3 and then cutting
 * y slices. It also checks that a rebuild replaces only the first n entries, and tests the slice
 * number helpers ClampSliceNumber and SliceNumberMaximum. GradedVolume feeds the image tests, and
 * ExpectSameImage compares sizes and then every pixel.
 */
#include "marking/volume/slice_set.h"

#include <gtest/gtest.h>

#include "imagecore/intensity.h"
#include "imagecore/slicing.h"

namespace {

// A volume whose voxels cover 0..255 unevenly, so that every window cuts through it.
Scene* GradedVolume(int xsize, int ysize, int zsize) {
  // The caller owns the scene and destroys it.
  Scene* scn = CreateScene(xsize, ysize, zsize);
  for (int z = 0; z < zsize; ++z) {
    for (int y = 0; y < ysize; ++y) {
      // The mixed coefficients taken mod 256 keep values in 0..255 while spreading them unevenly.
      for (int x = 0; x < xsize; ++x) Voxel(scn, x, y, z) = (x * 37 + y * 11 + z * 53) % 256;
    }
  }
  return scn;
}

void ExpectSameImage(const Image* got, const Image* want) {
  ASSERT_EQ(got->ncols, want->ncols);
  ASSERT_EQ(got->nrows, want->nrows);
  // The sizes were ASSERTed first, so this loop never reads past the shorter image.
  for (int i = 0; i < got->ncols * got->nrows; ++i) {
    ASSERT_EQ(got->data[i], want->data[i]) << "pixel " << i;
  }
}

TEST(SliceSet, EqualsSlicesOfTheWholeVolumeStretched) {
  Scene* scn = GradedVolume(7, 9, 11);
  // Only the slice field is set. The others stay zero.
  SliceLine lines[3] = {};
  lines[0].slice = 0;
  lines[1].slice = 4;
  lines[2].slice = 8;
  // The windows include a negative f1, equal ends, an empty window at 0, and reversed ends (100,
  // 50). {-51, 204} is contrast -5 and brightness 0 at M = 255.
  const DisplayWindow windows[] = {
      {10, 160},  // contrast 0, brightness 0 at M = 200
      {-40, 260}, {-51, 204}, {60, 60}, {0, 0}, {76, 76}, {100, 50}, {0, 255},
  };
  for (const DisplayWindow& window : windows) {
    SCOPED_TRACE(testing::Message() << "window " << window.f1 << ".." << window.f2);
    // Zeroed, so the first fill holds no images, and the entries past the third stay null, as
    // checked for slices[3].
    Image* slices[kMaxMarkedSlices] = {};
    FillSliceImages(scn, lines, 3, window, slices);
    Scene* whole = LinearStretch3(scn, window.f1, window.f2, 0, 255);
    for (int i = 0; i < 3; ++i) {
      Image* want = GetYSlice(whole, lines[i].slice);
      ExpectSameImage(slices[i], want);
      DestroyImage(want);
    }
    EXPECT_EQ(slices[3], nullptr);
    DestroyScene(whole);
    for (Image*& slice : slices) DestroyImage(slice);
  }
  DestroyScene(scn);
}

TEST(SliceSet, RebuildReplacesHeldImagesAndLeavesLaterEntries) {
  Scene* scn = GradedVolume(3, 4, 5);
  SliceLine lines[2] = {};
  lines[0].slice = 1;
  lines[1].slice = 2;
  Image* slices[kMaxMarkedSlices] = {};
  FillSliceImages(scn, lines, 2, DisplayWindow{0, 255}, slices);
  // An entry past the count of 2 must survive the rebuild untouched.
  Image* sentinel = CreateImage(1, 1);
  slices[2] = sentinel;
  // The old images are released (the leak checker of the sanitizer build would catch a leak).
  lines[1].slice = 3;
  FillSliceImages(scn, lines, 2, DisplayWindow{10, 20}, slices);
  // StretchedYSlice of the rebuilt slice number 3 with the new window is the reference.
  Image* want = StretchedYSlice(scn, 3, DisplayWindow{10, 20});
  ExpectSameImage(slices[1], want);
  EXPECT_EQ(slices[2], sentinel);
  DestroyImage(want);
  for (Image*& slice : slices) DestroyImage(slice);
  DestroyScene(scn);
}

TEST(SliceNumber, ClampKeepsValueInsideTheRows) {
  struct Case {
    int value, ysize, want;
  };
  // Values are clamped into 0..ysize-1, so ysize 1 allows only 0.
  const Case cases[] = {{-1, 10, 0}, {0, 10, 0}, {9, 10, 9}, {10, 10, 9}, {250, 10, 9}, {3, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ClampSliceNumber(c.value, c.ysize), c.want) << c.value << " in " << c.ysize;
  }
}

TEST(SliceNumber, MaximumNeverExceedsTheMarkedVolume) {
  // Sagittal: used as read, and its zsize (9) exceeds its ysize (5).
  Scene* sagittal = CreateScene(4, 5, 9);
  // The result is the marked ysize less one (4), not zsize less one (8).
  EXPECT_EQ(SliceNumberMaximum(sagittal->zsize, sagittal->ysize), 4);
  DestroyScene(sagittal);

  // Axial: re-slicing turns the zsize as read into the marked volume's ysize.
  Scene* axial = CreateScene(6, 7, 3);
  // Re-slicing turns the zsize as read (3) into the marked ysize, so the maximum is 2.
  Scene* resliced = AxialToSagittal(axial);
  ASSERT_EQ(resliced->ysize, 3);
  EXPECT_EQ(SliceNumberMaximum(axial->zsize, resliced->ysize), 2);
  DestroyScene(resliced);
  DestroyScene(axial);
}

}  // namespace
