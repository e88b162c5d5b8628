/*
 * Tests the mapping between a slice's column, row and slice index and stored voxel coordinates. It
 * checks that the mapping matches the point file's line-end voxels for the sagittal and axial
 * orientations, and that the slice sizes and the inverse mapping agree on a small 7 x 5 x 3
 * volume. It also checks that only axis sets naming three different, known axes count as valid.
 */
#include "app/marking/slice_axes.h"

#include <gtest/gtest.h>

#include "app/marking/point_file.h"

namespace {

// The two original orientations, as mappings, give exactly the point file's coordinates.
TEST(SliceAxes, AgreesWithThePointFileForBothOrientations) {
  // Each case carries two sizes: SliceToStored takes the size as read, while LineEndVoxels takes
  // the size after any re-slicing.
  struct Case {
    int orientation;
    SliceAxes axes;
    StoredSize stored;        // as read
    MarkedVolumeSize marked;  // after any re-slicing
  };
  const Case cases[] = {
      {kOrientationSagittal, SagittalSliceAxes(), {{256, 160, 181}}, {256, 160, 181}},
      // Axial, read as 256 x 256 x 124: re-sliced to 256 x 124 x 256.
      {kOrientationAxial, AxialSliceAxes(), {{256, 256, 124}}, {256, 124, 256}},
  };
  // One value, 89.5, is not a whole voxel, so both paths must also agree on fractional positions.
  const SliceLine lines[] = {{127, 0, 130, 255, 60}, {0, 0, 180, 255, 0}, {89.5, 0, 3, 255, 77}};
  for (const Case& c : cases) {
    for (const SliceLine& line : lines) {
      VoxelPoint upper, lower;
      LineEndVoxels(line, c.orientation, c.marked, &upper, &lower);
      double xyz[3];
      SliceToStored(c.axes, c.stored, line.upper_col, line.upper_row, line.slice, xyz);
      EXPECT_EQ(xyz[0], upper.x);
      EXPECT_EQ(xyz[1], upper.y);
      EXPECT_EQ(xyz[2], upper.z);
      SliceToStored(c.axes, c.stored, line.lower_col, line.lower_row, line.slice, xyz);
      EXPECT_EQ(xyz[0], lower.x);
      EXPECT_EQ(xyz[1], lower.y);
      EXPECT_EQ(xyz[2], lower.z);
    }
  }
}

TEST(SliceAxes, SizesAndInverse) {
  const StoredSize stored{{7, 5, 3}};
  const SliceAxes axes = AxialSliceAxes();
  EXPECT_EQ(SliceColumns(axes, stored), 7);
  EXPECT_EQ(SliceRows(axes, stored), 5);
  EXPECT_EQ(SliceCount(axes, stored), 3);
  double xyz[3];
  // The expected x = 5 and z = 2 fit column 1 counted from the far end of 7 (7 - 1 - 1) and slice
  // 0 from the far end of 3 (3 - 1 - 0), with row 2 kept as it is.
  SliceToStored(axes, stored, 1, 2, 0, xyz);
  EXPECT_EQ(xyz[0], 5);
  EXPECT_EQ(xyz[1], 2);
  EXPECT_EQ(xyz[2], 2);
  double col, row, slice;
  // Feeding the result back must return the original column, row and slice.
  StoredToSlice(axes, stored, xyz, &col, &row, &slice);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(slice, 0);
}

TEST(SliceAxes, ValidOnlyWithThreeDifferentAxes) {
  EXPECT_TRUE(IsValidSliceAxes(SagittalSliceAxes()));
  EXPECT_TRUE(IsValidSliceAxes(AxialSliceAxes()));
  // One axis named twice is refused, and so is an axis number 3 on the next line.
  EXPECT_FALSE(IsValidSliceAxes(SliceAxes{{kAxisX, false}, {kAxisX, true}, {kAxisZ, false}}));
  EXPECT_FALSE(IsValidSliceAxes(SliceAxes{{3, false}, {kAxisY, false}, {kAxisZ, false}}));
}

}  // namespace
