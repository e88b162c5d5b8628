// The marked volume against the whole-volume functions it replaces: for every case, orientation,
// contrast and brightness, each slice, the range preview and the reference intensity must be the
// ones that stretching, re-slicing and cutting the whole volume give.
#include "marking/volume/marked_volume.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "marking/volume/display_window.h"
#include "marking/volume/slice_set.h"
#include "marking/open/stretched_read.h"
#include "imagecore/intensity.h"
#include "imagecore/slicing.h"
#include "tests/marking/open/open_test_support.h"

namespace {

// One synthetic volume: its sizes as read and the value of each voxel.
struct VolumeCase {
  const char* name;
  int xsize, ysize, zsize;
  std::function<int(int x, int y, int z)> voxel;  // as the volume is read
};

// The cases cover odd sizes, sizes of 1, an all-zero volume, negative values, values far above 255
// that must be stretched, and a few bright outliers for the robust maximum.
const VolumeCase kCases[] = {
    {"graded odd sizes", 7, 9, 11,
     [](int x, int y, int z) { return (x * 37 + y * 11 + z * 53) % 4096; }},
    {"one row", 6, 1, 5, [](int x, int, int z) { return x * 100 + z * 7; }},
    {"one voxel", 1, 1, 1, [](int, int, int) { return 1234; }},
    {"one column, one slice", 1, 13, 1, [](int, int y, int) { return y * y; }},
    {"all zero (every voxel shows white)", 4, 3, 5, [](int, int, int) { return 0; }},
    // 255 / 49151 * 49151 rounds below 255: the brightest voxel stretches to 254.
    {"maximum below 255 after the stretch", 5, 4, 3,
     [](int x, int y, int z) { return (x + y + z) % 3 == 0 ? 49151 : x * 1000 + y * 10 + z; }},
    {"negative voxels", 3, 5, 7, [](int x, int y, int z) { return (x - 1) * 70000 + y * 3 - z; }},
    {"few bright outliers", 9, 8, 10,
     [](int x, int y, int z) { return x == 4 && y == 4 ? 60000 : (x * 13 + y * 7 + z) % 300; }},
};

// resliced must match the axes. Sagittal is used as read, while axial is re-sliced by
// ReferenceMarkedScene.
struct Orientation {
  const char* name;
  SliceAxes axes;
  bool resliced;
};

const Orientation kOrientations[] = {
    {"sagittal", SagittalSliceAxes(), false},
    {"axial", AxialSliceAxes(), true},
};

// The caller owns the returned scene and releases it with DestroyScene.
Scene* VolumeOf(const VolumeCase& c) {
  Scene* scene = CreateScene(c.xsize, c.ysize, c.zsize);
  for (int z = 0; z < c.zsize; ++z) {
    for (int y = 0; y < c.ysize; ++y) {
      for (int x = 0; x < c.xsize; ++x) Voxel(scene, x, y, z) = c.voxel(x, y, z);
    }
  }
  return scene;
}

// For each case and orientation, the sizes, every voxel, every y slice, the range preview and the
// robust maximum are compared with the reference.
TEST(MarkedVolume, EqualsTheWholeVolumeStretchedAndResliced) {
  for (const VolumeCase& c : kCases) {
    for (const Orientation& o : kOrientations) {
      SCOPED_TRACE(std::string(c.name) + ", " + o.name);
      Scene* read = VolumeOf(c);
      Scene* want = ReferenceMarkedScene(read, o.resliced);
      MarkedVolume* got = nullptr;
      ASSERT_TRUE(MarkedVolumeFromScene(read, &got).ok());
      // The axes are set before any voxel or slice is read, so everything below follows
      // orientation o.
      SetMarkedSliceAxes(got, o.axes);

      // ASSERT rather than EXPECT, so that a size mismatch stops before the loops index past the
      // smaller volume.
      ASSERT_EQ(got->xsize, want->xsize);
      ASSERT_EQ(got->ysize, want->ysize);
      ASSERT_EQ(got->zsize, want->zsize);
      for (int z = 0; z < want->zsize; ++z) {
        for (int y = 0; y < want->ysize; ++y) {
          for (int x = 0; x < want->xsize; ++x) {
            ASSERT_EQ(MarkedVoxel(got, x, y, z), Voxel(want, x, y, z)) << x << "," << y << "," << z;
          }
        }
      }
      for (int y = 0; y < want->ysize; ++y) {
        Image* want_slice = GetYSlice(want, y);
        Image* got_slice = MarkedSlice(got, y);
        ExpectSameImage(got_slice, want_slice);
        DestroyImage(want_slice);
        DestroyImage(got_slice);
      }
      // The preview is the slice at 0.45 of zsize, truncated: zsize 11 gives 4.95, so slice 4.
      Image* want_preview = GetSlice(want, static_cast<int>(0.45 * want->zsize));
      Image* got_preview = MarkedRangePreview(got);
      ExpectSameImage(got_preview, want_preview);
      DestroyImage(want_preview);
      DestroyImage(got_preview);
      // The fractions include both ends, 0.0 and 1.0, and values close to them.
      for (double fraction : {0.1, 0.0, 1.0, 0.37, 0.999}) {
        EXPECT_EQ(MarkedRobustMaximum(got, fraction), MaximumValue3_no_outlier(want, fraction))
            << "fraction " << fraction;
      }
      DestroyMarkedVolume(got);
      DestroyScene(want);
      DestroyScene(read);
    }
  }
}

// The slices on screen: each through the display window of every contrast and brightness.
TEST(MarkedVolume, SlicesEqualForEveryContrastAndBrightness) {
  // Only the graded case with odd sizes is used here.
  const VolumeCase& c = kCases[0];
  for (const Orientation& o : kOrientations) {
    SCOPED_TRACE(o.name);
    Scene* read = VolumeOf(c);
    Scene* want = ReferenceMarkedScene(read, o.resliced);
    MarkedVolume* got = nullptr;
    ASSERT_TRUE(MarkedVolumeFromScene(read, &got).ok());
    SetMarkedSliceAxes(got, o.axes);
    // The window is built from the robust maximum at fraction 0.1, first checked against the
    // reference so that a mismatch is reported there and not in every slice.
    const int robust_max = MarkedRobustMaximum(got, 0.1);
    ASSERT_EQ(robust_max, MaximumValue3_no_outlier(want, 0.1));
    for (int contrast = -5; contrast <= 5; ++contrast) {
      for (int brightness = -5; brightness <= 5; ++brightness) {
        // All 11 x 11 contrast and brightness pairs are tried.
        const DisplayWindow window = ComputeDisplayWindow(robust_max, contrast, brightness);
        // The first, middle and last rows. For the axial case the re-sliced ysize is 11, giving 0,
        // 5 and 10.
        for (int y : {0, want->ysize / 2, want->ysize - 1}) {
          Image* want_slice = StretchedYSlice(want, y, window);
          Image* got_slice = StretchedMarkedSlice(got, y, window);
          ExpectSameImage(got_slice, want_slice);
          DestroyImage(want_slice);
          DestroyImage(got_slice);
        }
      }
    }
    DestroyMarkedVolume(got);
    DestroyScene(want);
    DestroyScene(read);
  }
}

TEST(MarkedVolume, RefusesSizesItCannotHold) {
  struct Case {
    StoredSize size;
    const char* message;
  };
  const Case cases[] = {
      {{{0, 4, 4}}, "Error:Dimensions must be at least 1 in CreateMarkedVolume"},
      {{{4, -1, 4}}, "Error:Dimensions must be at least 1 in CreateMarkedVolume"},
      {{{65536, 65536, 2}}, "Error:Too many elements for a 32-bit count in CreateMarkedVolume"},
  };
  for (const Case& c : cases) {
    // The pointer is preset to a non-null value, its own address, so the null check below shows
    // that CreateMarkedVolume cleared it on refusal.
    MarkedVolume* volume = reinterpret_cast<MarkedVolume*>(&volume);  // must be cleared
    const ReadStatus status = CreateMarkedVolume(c.size, &volume);
    EXPECT_EQ(status.exit_status, -1);
    EXPECT_EQ(status.message, c.message);
    EXPECT_EQ(volume, nullptr);
  }
}

}  // namespace
