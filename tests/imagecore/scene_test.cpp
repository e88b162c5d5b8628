/*
 * Checks the scene, image and curve records from creation to release: the offsets that turn
 * coordinates into positions in the flat data array, the zeroed defaults, destroy calls that null
 * the caller's pointer, and refused sizes. Errors are death tests expecting exit status 255 and
 * the message built by ErrorMessage. The allocation limit is process-wide, so each test that
 * lowers it either restores it or lowers it only inside a death test's child process.
 */
#include "imagecore/scene.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "imagecore/error.h"
#include "test_support.h"

namespace {

using ::testing::ExitedWithCode;

TEST(CreateSceneTest, FillsSizesOffsetsAndDefaults) {
  Scene* scene = CreateScene(2, 3, 4);
  EXPECT_EQ(VoxelsOf(scene), std::vector<int>(24, 0));
  EXPECT_EQ(std::vector<int>(scene->row_offset, scene->row_offset + 3),
            (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(std::vector<int>(scene->slice_offset, scene->slice_offset + 4),
            (std::vector<int>{0, 6, 12, 18}));
  EXPECT_EQ(scene->dx, 1.0f);
  EXPECT_EQ(scene->dy, 1.0f);
  EXPECT_EQ(scene->dz, 1.0f);
  EXPECT_EQ(scene->max_value, 0);
  // Row y starts at y * xsize and slice z at z * xsize * ysize, so voxel (1, 2, 3) lies at 1 + 4 +
  // 18 = 23, the last of the 24.
  Voxel(scene, 1, 2, 3) = 7;
  EXPECT_EQ(scene->data[23], 7);
  DestroyScene(scene);
}

TEST(CreateSceneTest, SingleVoxel) {
  Scene* scene = CreateScene(1, 1, 1);
  EXPECT_EQ(scene->data[0], 0);
  EXPECT_EQ(scene->row_offset[0], 0);
  EXPECT_EQ(scene->slice_offset[0], 0);
  DestroyScene(scene);
}

TEST(CreateImageTest, FillsRowOffsets) {
  Image* image = CreateImage(5, 3);
  EXPECT_EQ(image->ncols, 5);
  EXPECT_EQ(image->nrows, 3);
  EXPECT_EQ(std::vector<int>(image->row_offset, image->row_offset + 3),
            (std::vector<int>{0, 5, 10}));
  EXPECT_EQ(PixelsOf(image), std::vector<int>(15, 0));
  DestroyImage(image);
}

TEST(CreateCurveTest, ZeroPoints) {
  Curve* curve = CreateCurve(4);
  ASSERT_EQ(curve->npoints, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(curve->xval[i], 0.0);
    EXPECT_EQ(curve->yval[i], 0.0);
  }
  DestroyCurve(curve);
}

// The checks read the test's own variables after the calls, so the destroy functions must reach
// those variables and not only copies of the pointers.
TEST(DestroyTest, NullsTheCallersPointerAndIgnoresNull) {
  Scene* scene = CreateScene(1, 1, 1);
  Image* image = CreateImage(1, 1);
  Curve* curve = CreateCurve(1);
  DestroyScene(scene);
  DestroyImage(image);
  DestroyCurve(curve);
  EXPECT_EQ(scene, nullptr);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(curve, nullptr);
  // A second release through the same variable must do nothing (ASan would catch a double free).
  DestroyScene(scene);
  DestroyImage(image);
  DestroyCurve(curve);
}

TEST(ReportTest, WarningGoesToStandardOutputAndReturns) {
  testing::internal::CaptureStdout();
  // The output is fixed to the byte, "Warning:", message, " in ", place and a newline, and Warning
  // returns, so the test goes on.
  Warning("Something odd", "Here");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning:Something odd in Here\n");
}

TEST(ReportDeathTest, ErrorEndsWithStatusMinusOne) {
  // A status of -1 reaches the parent as its low eight bits, 255.
  EXPECT_EXIT(Error("Broken", "There"), ExitedWithCode(255), ErrorMessage("Broken", "There"));
}

struct BadSize {
  int a, b, c;
  const char* message;
};

TEST(CreateSceneDeathTest, RefusesBadDimensions) {
  // 2048 x 1024 x 1025 is 2,149,580,800, just past the largest signed 32-bit int 2,147,483,647, so
  // it is refused although it does not wrap to 0.
  const BadSize cases[] = {
      {0, 1, 1, "Dimensions must be at least 1"},
      {1, -1, 1, "Dimensions must be at least 1"},
      {1, 1, 0, "Dimensions must be at least 1"},
      {65536, 65536, 1, "Too many elements for a 32-bit count"},  // 2^32 wraps to 0 in 32 bits
      {2048, 1024, 1025, "Too many elements for a 32-bit count"},
  };
  for (const BadSize& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "x" << c.b << "x" << c.c);
    EXPECT_EXIT(CreateScene(c.a, c.b, c.c), ExitedWithCode(255),
                ErrorMessage(c.message, "CreateScene"));
  }
}

TEST(CreateImageDeathTest, RefusesBadDimensions) {
  EXPECT_EXIT(CreateImage(0, 3), ExitedWithCode(255),
              ErrorMessage("Dimensions must be at least 1", "CreateImage"));
  EXPECT_EXIT(CreateImage(70000, 70000), ExitedWithCode(255),
              ErrorMessage("Too many elements for a 32-bit count", "CreateImage"));
  EXPECT_EXIT(CreateCurve(0), ExitedWithCode(255),
              ErrorMessage("Dimensions must be at least 1", "CreateCurve"));
}

// The limit starts as the machine's physical memory: its page count times its page size.
TEST(AllocationTest, DefaultLimitIsPhysicalMemory) {
  const size_t physical =
      static_cast<size_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
  EXPECT_EQ(AllocationLimitBytes(), physical);
}

TEST(AllocationTest, EmptyAndExactLimitArraysAreValid) {
  const size_t saved = AllocationLimitBytes();
  SetAllocationLimitBytes(64);
  // Zero elements still yields a non-null pointer.
  unsigned char* bytes = AllocUCharArray(0);
  int* ints = AllocIntArray(16);  // exactly the limit
  ASSERT_NE(bytes, nullptr);
  ASSERT_NE(ints, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ints[i], 0);
  std::free(bytes);
  std::free(ints);
  // Restored because every later test in the process shares this limit.
  SetAllocationLimitBytes(saved);
}

TEST(AllocationDeathTest, RefusesBeyondTheLimitAndNegativeCounts) {
  // Each allocator is asked for one element more than 64 bytes hold, then for -1 elements.
  struct Case {
    const char* name;
    void* (*alloc)(int);
    int over_limit;
  };
  // The over-limit requests are 65 x 1, 33 x 2, 17 x 4 and 9 x 8 bytes, each just past 64.
  const Case cases[] = {
      {"AllocUCharArray", [](int n) -> void* { return AllocUCharArray(n); }, 65},
      {"AllocUShortArray", [](int n) -> void* { return AllocUShortArray(n); }, 33},
      {"AllocIntArray", [](int n) -> void* { return AllocIntArray(n); }, 17},
      {"AllocDoubleArray", [](int n) -> void* { return AllocDoubleArray(n); }, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit is lowered inside the death statement, so only the child process sees it.
    EXPECT_EXIT(
        {
          SetAllocationLimitBytes(64);
          c.alloc(c.over_limit);
        },
        ExitedWithCode(255), ErrorMessage("Cannot allocate memory space", c.name));
    EXPECT_EXIT(c.alloc(-1), ExitedWithCode(255),
                ErrorMessage("Cannot allocate memory space", c.name));
  }
}

TEST(AllocationDeathTest, RecordArraysNameTheirAllocator) {
  // 256 x 256 x 16 is 1,048,576 ints, 4 MiB against a 1 MiB limit; the message names
  // AllocIntArray, the allocator CreateScene goes through, and not CreateScene.
  EXPECT_EXIT(
      {
        SetAllocationLimitBytes(1 << 20);
        CreateScene(256, 256, 16);
      },
      ExitedWithCode(255), ErrorMessage("Cannot allocate memory space", "AllocIntArray"));
  // 2^18 points of 8 bytes is 2 MiB, so a double array for the curve exceeds the 1 MiB limit.
  EXPECT_EXIT(
      {
        SetAllocationLimitBytes(1 << 20);
        CreateCurve(1 << 18);
      },
      ExitedWithCode(255), ErrorMessage("Cannot allocate memory space", "AllocDoubleArray"));
}

}  // namespace
