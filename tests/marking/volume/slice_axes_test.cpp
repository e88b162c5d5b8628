#include "marking/volume/slice_axes.h"

#include <gtest/gtest.h>

#include "marking/points/point_file.h"

namespace {

// The two original orientations, as mappings, give exactly the point file's coordinates.
TEST(SliceAxes, AgreesWithThePointFileForBothOrientations) {
  struct Case {
    Orientation orientation;
    SliceAxes axes;
    StoredSize stored;        // as read
    MarkedVolumeSize marked;  // after any re-slicing
  };
  const Case cases[] = {
      {Orientation::kSagittal, SagittalSliceAxes(), {{256, 160, 181}}, {256, 160, 181}},
      // Axial, read as 256 x 256 x 124: re-sliced to 256 x 124 x 256.
      {Orientation::kAxial, AxialSliceAxes(), {{256, 256, 124}}, {256, 124, 256}},
  };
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
  SliceToStored(axes, stored, 1, 2, 0, xyz);
  EXPECT_EQ(xyz[0], 5);
  EXPECT_EQ(xyz[1], 2);
  EXPECT_EQ(xyz[2], 2);
  double col, row, slice;
  StoredToSlice(axes, stored, xyz, &col, &row, &slice);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(slice, 0);
}

TEST(SliceAxes, ValidOnlyWithThreeDifferentAxes) {
  EXPECT_TRUE(IsValidSliceAxes(SagittalSliceAxes()));
  EXPECT_TRUE(IsValidSliceAxes(AxialSliceAxes()));
  EXPECT_TRUE(IsValidSliceAxes(CoronalSliceAxes()));
  EXPECT_FALSE(IsValidSliceAxes(SliceAxes{{kAxisX, false}, {kAxisX, true}, {kAxisZ, false}}));
  EXPECT_FALSE(IsValidSliceAxes(SliceAxes{{3, false}, {kAxisY, false}, {kAxisZ, false}}));
}

}  // namespace

namespace {

// Whatever order a volume is stored in, its marked slices are axial sections with columns from
// the patient's left to right, rows from front to back and slices from the top down: the first
// voxel of a slice is the left front, and the next column, row and slice step right, back and down.
TEST(SliceAxesFromAnatomy, AnyStoredOrderGivesAxialSectionsLeftToRightFrontToBack) {
  const char* orders[] = {"RAS", "LAS", "LPS", "PIR", "ASL", "LSA", "RIP", "SPL", "IRA"};
  for (const char* order : orders) {
    SCOPED_TRACE(order);
    // The anatomy whose stored axes point as the letters say.
    AnatomicalAxes anatomy{};
    for (int i = 0; i < 3; ++i) {
      switch (order[i]) {
        case 'R': anatomy.stored[i] = {kBodyLeftRight, true}; break;
        case 'L': anatomy.stored[i] = {kBodyLeftRight, false}; break;
        case 'A': anatomy.stored[i] = {kBodyBackFront, true}; break;
        case 'P': anatomy.stored[i] = {kBodyBackFront, false}; break;
        case 'S': anatomy.stored[i] = {kBodyFootHead, true}; break;
        default: anatomy.stored[i] = {kBodyFootHead, false}; break;
      }
    }
    const SliceAxes axes = SliceAxesFromAnatomy(anatomy);
    ASSERT_TRUE(IsValidSliceAxes(axes));
    const StoredSize stored{{5, 6, 7}};
    // Body position (+right, +anterior, +superior) of stored voxel xyz, in voxel steps.
    auto body = [&](const double xyz[3], int body_axis) {
      for (int i = 0; i < 3; ++i)
        if (anatomy.stored[i].body_axis == body_axis)
          return anatomy.stored[i].toward_positive ? xyz[i] : -xyz[i];
      return 0.0;
    };
    double origin[3], next_col[3], next_row[3], next_slice[3];
    SliceToStored(axes, stored, 0, 0, 0, origin);
    SliceToStored(axes, stored, 1, 0, 0, next_col);
    SliceToStored(axes, stored, 0, 1, 0, next_row);
    SliceToStored(axes, stored, 0, 0, 1, next_slice);
    EXPECT_EQ(body(next_col, kBodyLeftRight) - body(origin, kBodyLeftRight), 1.0);  // to the right
    EXPECT_EQ(body(next_row, kBodyBackFront) - body(origin, kBodyBackFront), -1.0);  // backwards
    EXPECT_EQ(body(next_slice, kBodyFootHead) - body(origin, kBodyFootHead), -1.0);  // downwards
    EXPECT_EQ(body(next_col, kBodyBackFront), body(origin, kBodyBackFront));
  }
}

// Every run of `got` along the same axis and in the same direction as in `want` (the `what`
// choice).
void ExpectSameRuns(const SliceAxes& got, const SliceAxes& want, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(got.column.axis, want.column.axis);
  EXPECT_EQ(got.column.reversed, want.column.reversed);
  EXPECT_EQ(got.row.axis, want.row.axis);
  EXPECT_EQ(got.row.reversed, want.row.reversed);
  EXPECT_EQ(got.slice.axis, want.slice.axis);
  EXPECT_EQ(got.slice.reversed, want.slice.reversed);
}

// Each answer to the orientation question gives its own runs.
TEST(SliceAxes, ForEachOrientationChoice) {
  ExpectSameRuns(SliceAxesFor(Orientation::kSagittal), SagittalSliceAxes(), "sagittal");
  ExpectSameRuns(SliceAxesFor(Orientation::kAxial), AxialSliceAxes(), "axial");
  ExpectSameRuns(SliceAxesFor(Orientation::kCoronal), CoronalSliceAxes(), "coronal");
}

// The axial choice on an Analyze volume (stored x to the left, y to the front, z up, rows turned
// upside down by the import, so y to the back as read) is exactly that rule.
TEST(SliceAxesFromAnatomy, AgreesWithTheAxialChoiceOnAnAnalyzeVolume) {
  const AnatomicalAxes analyze_as_read{
      {{kBodyLeftRight, false}, {kBodyBackFront, false}, {kBodyFootHead, true}}, 0.0};
  ExpectSameRuns(SliceAxesFromAnatomy(analyze_as_read), AxialSliceAxes(), "axial");

  // And the coronal choice, for a coronal volume as read: x to the left, y down, z to the front.
  const AnatomicalAxes coronal_as_read{
      {{kBodyLeftRight, false}, {kBodyFootHead, false}, {kBodyBackFront, true}}, 0.0};
  ExpectSameRuns(SliceAxesFromAnatomy(coronal_as_read), CoronalSliceAxes(), "coronal");
}

}  // namespace
