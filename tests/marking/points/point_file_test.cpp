/*
 * Pins down the exact text FormatPointFile writes and the voxel coordinates behind it. The text is
 * a count line, then one line per slice line holding its upper and lower voxel points with six
 * decimals, separated by a space, a tab and a space. LineEndVoxels maps one slice line's two ends
 * to voxel x y z for an orientation and a volume size, and MarkedVoxels applies the same mapping
 * to a whole list.
 */
#include "marking/points/point_file.h"

#include <gtest/gtest.h>

namespace {

TEST(PointFile, SagittalExampleVerbatim) {
  // In sagittal, rows go to x, slices to y and columns to z unchanged, so row 255 and slice 64
  // come out as x 255 and y 64.
  const SliceLine lines[] = {{89, 0, 90, 255, 64}, {89, 0, 89, 255, 77}};
  EXPECT_EQ(FormatPointFile(lines, 2, Orientation::kSagittal, MarkedVolumeSize{256, 160, 181}),
            "2\n"
            "0.000000 64.000000 89.000000 \t 255.000000 64.000000 90.000000\n"
            "0.000000 77.000000 89.000000 \t 255.000000 77.000000 89.000000\n");
}

TEST(PointFile, AxialExampleVerbatim) {
  // Read as 256 x 256 x 124; re-sliced to xsize 256, ysize 124, zsize 256.
  const SliceLine line{127, 0, 130, 255, 60};
  // Axial counts columns and slices from the far end and puts rows along y. Column 127 of 256
  // becomes x 256 - 127 - 1 = 128, column 130 becomes x 125, and slice 60 of 124 becomes z 63.
  EXPECT_EQ(FormatPointFile(&line, 1, Orientation::kAxial, MarkedVolumeSize{256, 124, 256}),
            "1\n"
            "128.000000 0.000000 63.000000 \t 125.000000 255.000000 63.000000\n");
}

TEST(PointFile, TwentySlicesGiveTwentyOneLines) {
  SliceLine lines[kMaxMarkedSlices];
  // Twenty lines on distinct slices 10 to 29, the most kMaxMarkedSlices allows, give the count
  // line plus twenty point lines.
  for (int i = 0; i < kMaxMarkedSlices; ++i) lines[i] = SliceLine{89, 0, 89, 255, 10 + i};
  const std::string text = FormatPointFile(lines, kMaxMarkedSlices, Orientation::kSagittal,
                                           MarkedVolumeSize{256, 40, 181});
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
  EXPECT_EQ(text.substr(0, 3), "20\n");
  EXPECT_EQ(text.back(), '\n');
}

TEST(PointFile, VerticalLineGivesEqualCoordinateInBothForms) {
  const SliceLine line{89, 0, 89, 255, 30};
  const MarkedVolumeSize size{256, 124, 181};
  VoxelPoint upper, lower;
  LineEndVoxels(line, Orientation::kSagittal, size, &upper, &lower);
  EXPECT_EQ(upper.z, lower.z);
  EXPECT_EQ(upper.x, 0.0);
  EXPECT_EQ(lower.x, 255.0);
  LineEndVoxels(line, Orientation::kAxial, size, &upper, &lower);
  EXPECT_EQ(upper.x, lower.x);
  // Column 89 with a third size of 181 gives x 181 - 89 - 1 = 91, and slice 30 with a second size
  // of 124 gives z 93.
  EXPECT_EQ(upper.x, 181.0 - 89 - 1);
  EXPECT_EQ(upper.z, 124.0 - 30 - 1);
}

TEST(PointFile, MarkedVoxelsListsUpperThenLowerPerLine) {
  const SliceLine lines[] = {{1, 0, 2, 9, 5}, {3, 0, 4, 9, 6}};
  const std::vector<VoxelPoint> points =
      MarkedVoxels(lines, 2, Orientation::kSagittal, MarkedVolumeSize{10, 10, 10});
  ASSERT_EQ(points.size(), 4u);
  const double want_z[] = {1, 2, 3, 4};
  const double want_y[] = {5, 5, 6, 6};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(points[i].z, want_z[i]);
    EXPECT_EQ(points[i].y, want_y[i]);
  }
}

}  // namespace
