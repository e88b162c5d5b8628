#include "marking/points/point_file.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(PointFileName, ReplacesTheLastFourCharacters) {
  struct Case {
    const char* volume;
    const char* want;
  };
  const Case cases[] = {
      {"/data/p01.hdr", "/data/p01_msp.txt"},
      {"/data/p01.scn", "/data/p01_msp.txt"},
      {"/data/HEAD.SCN", "/data/HEAD_msp.txt"},
      {"/data/resultscn", "/data/resul_msp.txt"},  // no dot: still four characters
      {"p01.scn", "p01_msp.txt"},
      // Never more than the file name, so the file stays in the volume's folder.
      {"/data/scn", "/data/_msp.txt"},
      {"/data/.scn", "/data/_msp.txt"},
      {"scn", "_msp.txt"},
      // NIfTI: the whole extension, gzipped or not.
      {"/data/head.nii.gz", "/data/head_msp.txt"},
      {"/data/head.nii", "/data/head_msp.txt"},
      {"/data/HEAD.NII.GZ", "/data/HEAD_msp.txt"},
      {"/data/pair.hdr.gz", "/data/pair_msp.txt"},
      {"/data/x.nii.gz/head.nii.gz", "/data/x.nii.gz/head_msp.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(PointFileName(c.volume), c.want) << c.volume;
}

TEST(VolumeNamesOfPointFile, GivesBackEveryVolumeNameThatNamesThePointFile) {
  const std::vector<std::string> head = {"sub-01/head.nii", "sub-01/head.nii.gz",
                                         "sub-01/head.hdr", "sub-01/head.hdr.gz",
                                         "sub-01/head.scn"};
  std::vector<std::string> with_series = head;
  with_series.push_back("sub-01/head");
  EXPECT_EQ(VolumeNamesOfPointFile("sub-01/head_msp.txt"), with_series);
  for (const std::string& volume : head) EXPECT_EQ(PointFileName(volume), "sub-01/head_msp.txt");
  EXPECT_EQ(DicomPointFileName("sub-01/head", "", "", false), "sub-01/head_msp.txt");
  EXPECT_TRUE(VolumeNamesOfPointFile("head_msp.json").empty());
  EXPECT_TRUE(VolumeNamesOfPointFile("head.txt").empty());
}

TEST(PointFileName, ADicomSeriesNamesItBesideItsFolder) {
  struct Case {
    const char* folder;
    const char* number;
    bool several;
    const char* want;
  };
  const Case cases[] = {
      {"/data/exam", "7", false, "/data/exam_msp.txt"},
      {"/data/exam/", "7", false, "/data/exam_msp.txt"},
      {"/data/exam", "7", true, "/data/exam_s7_msp.txt"},
      {"/data/exam", "", true, "/data/exam_s1.2.3_msp.txt"},
      {"/data/exam", "../x/9", true, "/data/exam_s..9_msp.txt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DicomPointFileName(c.folder, c.number, "1.2.3", c.several), c.want) << c.folder;
}

TEST(PointFile, SagittalExampleVerbatim) {
  const SliceLine lines[] = {{89, 0, 90, 255, 64}, {89, 0, 89, 255, 77}};
  EXPECT_EQ(FormatPointFile(lines, 2, Orientation::kSagittal, MarkedVolumeSize{256, 160, 181}),
            "2\n"
            "0.000000 64.000000 89.000000 \t 255.000000 64.000000 90.000000\n"
            "0.000000 77.000000 89.000000 \t 255.000000 77.000000 89.000000\n");
}

TEST(PointFile, AxialExampleVerbatim) {
  // Read as 256 x 256 x 124; re-sliced to xsize 256, ysize 124, zsize 256.
  const SliceLine line{127, 0, 130, 255, 60};
  EXPECT_EQ(FormatPointFile(&line, 1, Orientation::kAxial, MarkedVolumeSize{256, 124, 256}),
            "1\n"
            "128.000000 0.000000 63.000000 \t 125.000000 255.000000 63.000000\n");
}

TEST(PointFile, TwentySlicesGiveTwentyOneLines) {
  SliceLine lines[kMaxMarkedSlices];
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
