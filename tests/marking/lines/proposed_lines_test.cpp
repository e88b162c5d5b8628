// Lines placed on a plane: the columns where it crosses each marked slice's first and last row, in
// either orientation's slice coordinates, rounded and kept within the slice; the proposal placed
// so, and what the user is told about it.
#include "marking/lines/proposed_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct OrientationCase {
  const char* name;
  SliceAxes axes;
};

void PrintTo(const OrientationCase& c, std::ostream* os) {
  *os << c.name;
}

const OrientationCase kOrientations[] = {
    {"Sagittal", SagittalSliceAxes()},
    {"Axial", AxialSliceAxes()},
    {"Permuted", SliceAxes{{kAxisY, false}, {kAxisZ, true}, {kAxisX, false}}},
};

class ProposedLinesTest : public testing::TestWithParam<OrientationCase> {};

// An oblique plane through the middle of a 40 x 50 x 60 volume whose normal leans off the axis
// that the slice columns run along.
struct ObliquePlane {
  double normal[3];
  double offset;
};

ObliquePlane PlaneAcrossColumns(const SliceAxes& axes, StoredSize stored) {
  ObliquePlane p{{0.05, 0.05, 0.05}, 0};
  p.normal[axes.column.axis] = 1.0;
  const double len =
      std::sqrt(p.normal[0] * p.normal[0] + p.normal[1] * p.normal[1] + p.normal[2] * p.normal[2]);
  for (double& n : p.normal) n /= len;
  for (int i = 0; i < 3; ++i) p.offset += p.normal[i] * (stored.size[i] - 1) / 2.0;
  return p;
}

TEST_P(ProposedLinesTest, ColumnsLieOnThePlane) {
  const SliceAxes axes = GetParam().axes;
  const StoredSize stored{{40, 50, 60}};
  const ObliquePlane plane = PlaneAcrossColumns(axes, stored);
  for (double row : {0.0, 7.0, double(SliceRows(axes, stored) - 1)}) {
    for (double slice : {0.0, 11.0}) {
      double col = -1;
      ASSERT_TRUE(PlaneColumnAt(plane.normal, plane.offset, axes, stored, row, slice, &col));
      double xyz[3];
      SliceToStored(axes, stored, col, row, slice, xyz);
      EXPECT_NEAR(plane.normal[0] * xyz[0] + plane.normal[1] * xyz[1] + plane.normal[2] * xyz[2],
                  plane.offset, 1e-9)
          << "row " << row << " slice " << slice;
    }
  }
}

TEST_P(ProposedLinesTest, LinesTakeTheNearestWholeColumnOnTheirRows) {
  const SliceAxes axes = GetParam().axes;
  const StoredSize stored{{40, 50, 60}};
  const ObliquePlane plane = PlaneAcrossColumns(axes, stored);
  const double last_row = SliceRows(axes, stored) - 1;
  SliceLine lines[2] = {{0, 0, 0, last_row, 3}, {0, 0, 0, last_row, 17}};
  ASSERT_TRUE(PlaceLinesOnPlane(plane.normal, plane.offset, axes, stored, lines, 2));
  for (const SliceLine& line : lines) {
    double upper, lower;
    PlaneColumnAt(plane.normal, plane.offset, axes, stored, 0.0, line.slice, &upper);
    PlaneColumnAt(plane.normal, plane.offset, axes, stored, last_row, line.slice, &lower);
    EXPECT_EQ(line.upper_col, std::floor(upper + 0.5));
    EXPECT_EQ(line.lower_col, std::floor(lower + 0.5));
    EXPECT_EQ(line.upper_row, 0.0);
    EXPECT_EQ(line.lower_row, last_row);
  }
}

INSTANTIATE_TEST_SUITE_P(Orientations, ProposedLinesTest, testing::ValuesIn(kOrientations),
                         [](const testing::TestParamInfo<OrientationCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(PlaceLinesOnPlaneTest, KeepsColumnsWithinTheSlice) {
  // Sagittal: columns along z (0..59). A plane z = 0.8 x - 10 leaves the slice on both sides.
  const SliceAxes axes = SagittalSliceAxes();
  const StoredSize stored{{40, 50, 60}};
  const double len = std::sqrt(1 + 0.8 * 0.8);
  const double normal[3] = {-0.8 / len, 0, 1 / len};
  SliceLine line{30, 0, 30, 39, 5};  // rows 0 and 39 of x
  ASSERT_TRUE(PlaceLinesOnPlane(normal, -10 / len, axes, stored, &line, 1));
  EXPECT_EQ(line.upper_col, 0.0);   // z = -10 at x = 0
  EXPECT_EQ(line.lower_col, 21.0);  // z = 21.2 at x = 39
  const double shifted[3] = {-0.8 / len, 0, 1 / len};
  ASSERT_TRUE(PlaceLinesOnPlane(shifted, 40 / len, axes, stored, &line, 1));
  EXPECT_EQ(line.upper_col, 40.0);
  EXPECT_EQ(line.lower_col, 59.0);  // z = 71.2 at x = 39
}

TEST(PlaceLinesOnPlaneTest, APlaneAlongTheRowsChangesNoLine) {
  // Normal along x (the sagittal rows): the plane x = 5 holds whole rows, not one column.
  const double normal[3] = {1, 0, 0};
  SliceLine lines[2] = {{12, 0, 13, 39, 2}, {14, 0, 15, 39, 4}};
  EXPECT_FALSE(
      PlaceLinesOnPlane(normal, 5, SagittalSliceAxes(), StoredSize{{40, 50, 60}}, lines, 2));
  EXPECT_EQ(lines[0].upper_col, 12.0);
  EXPECT_EQ(lines[1].lower_col, 15.0);
}

// A solid ellipsoid across the middle of a 40 x 50 x 60 volume, its centre at column z = 30 of
// the sagittal slices: its own mirror image across z = 30 and across no other plane near it.
std::vector<unsigned char> Ellipsoid() {
  std::vector<unsigned char> v(40 * 50 * 60, 0);
  for (int z = 0; z < 60; ++z)
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 40; ++x) {
        const double u = (x - 19.5) / 15, w = (y - 24.5) / 21, s = (z - 30.0) / 25;
        if (u * u + w * w + s * s < 1) v[x + 40 * (y + 50 * z)] = 200;
      }
  return v;
}

TEST(ProposeLinesTest, VoxelSizesNotAboveZeroAreTakenAsCubes) {
  const std::vector<unsigned char> ellipsoid = Ellipsoid();
  for (double size : {1.0, 0.0, -2.0}) {
    const VolumeSamples volume{ellipsoid.data(), 1, {40, 50, 60}, {size, size, size}};
    SliceLine lines[2] = {{0, 0, 0, 39, 10}, {0, 0, 0, 39, 40}};
    MidPlaneProposal proposal;
    ASSERT_TRUE(ProposeLines(volume, SagittalSliceAxes(), lines, 2, &proposal)) << size;
    for (const SliceLine& line : lines) {
      EXPECT_EQ(line.upper_col, 30.0) << size;
      EXPECT_EQ(line.lower_col, 30.0) << size;
    }
    EXPECT_EQ(
        DescribeProposal(volume, proposal, true, 2).log.rfind("Proposal: the volume's", 0) == 0,
        size <= 0)
        << size;
  }
}

TEST(ProposeLinesTest, RefusesAVolumeWithoutAHeadAndMovesNoLine) {
  const std::vector<unsigned char> empty(40 * 50 * 60, 0);
  const VolumeSamples volume{empty.data(), 1, {40, 50, 60}};
  SliceLine line{12, 0, 13, 39, 2};
  MidPlaneProposal proposal;
  EXPECT_FALSE(ProposeLines(volume, SagittalSliceAxes(), &line, 1, &proposal));
  EXPECT_FALSE(proposal.found);
  EXPECT_EQ(line.upper_col, 12.0);
  EXPECT_EQ(line.lower_col, 13.0);
  const SliceAxes repeated{{kAxisX, false}, {kAxisX, false}, {kAxisZ, false}};
  EXPECT_FALSE(ProposeLines(volume, repeated, &line, 1, &proposal));
  EXPECT_EQ(proposal.refusal,
            "the marked slices do not run along three different axes of the volume");
}

// What G tells the user, for a proposal reliable or not, one that cannot be placed and a refusal.
TEST(DescribeProposalTest, GivesTheSimilarityAndSaysWhenToCheckClosely) {
  const unsigned char voxel = 0;
  const VolumeSamples volume{&voxel, 1, {40, 50, 60}};
  MidPlaneProposal reliable, unreliable, refused;
  reliable.found = unreliable.found = true;
  reliable.similarity = 0.6249;
  unreliable.similarity = 0.312;
  refused.refusal = "every voxel holds the same value: there is no head in this volume";
  const std::string moved = "Proposal: lines of all 20 slices moved onto the proposed midline\n";
  struct Case {
    const MidPlaneProposal* proposal;
    bool placed;
    const char* log;
    const char* status;
  } cases[] = {
      {&reliable, true, "Proposal: mirror similarity 0.62\n", "Midline proposed"},
      {&unreliable, true,
       "Proposal: mirror similarity 0.31\n"
       "Proposal: below 0.45 the proposal is unreliable: check every line closely\n",
       "Midline proposed, unreliable: check every line closely"},
      {&reliable, false,
       "Proposal: mirror similarity 0.62\nProposal: the proposed plane crosses no single column of "
       "the slices; the lines are unchanged\n",
       "No midline found"},
      {&refused, false,
       "Proposal: no midline found: every voxel holds the same value: there is no head in this "
       "volume; the lines are unchanged\n",
       "No midline found"},
  };
  for (const Case& c : cases) {
    const ProposalNotice notice = DescribeProposal(volume, *c.proposal, c.placed, 20);
    std::string log = c.log;
    // A placed proposal says how many lines moved, after the similarity.
    if (c.placed) log.insert(log.find('\n') + 1, moved);
    EXPECT_EQ(notice.log, log);
    EXPECT_EQ(notice.status, c.status);
  }
}

}  // namespace
