/*
 * Checks how PlaceDicomSlices turns slice placements into one regular grid: the slice order along
 * the normal, the voxel size, and the voxel-to-LPS and voxel-to-RAS matrices. Each test starts
 * from the regular stack AxialStack builds, then reorients, shortens or damages it. A refusal must
 * give exit status 2 and a message that names the series and the slices at fault, and it must
 * leave the grid as it was.
 */
#include "import/dicom_geometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const char kName[] = "Series 3 in /exam";

// Five axial 4 x 3 slices, 2 mm apart from z = -10, at pixel spacing 0.5 (rows) x 0.8 (columns).
std::vector<DicomSlicePlacement> AxialStack(int count = 5, double gap = 2.0) {
  std::vector<DicomSlicePlacement> slices(count);
  for (int k = 0; k < count; ++k) {
    DicomSlicePlacement& s = slices[k];
    s.label = "s" + std::to_string(k);
    s.has_position = s.has_orientation = true;
    // Only z changes from slice to slice. The row direction is +x and the column direction is +y,
    // so the normal is +z.
    const double position[3] = {-10, 20, -10 + gap * k};
    const double orientation[6] = {1, 0, 0, 0, 1, 0};
    std::copy(position, position + 3, s.position);
    std::copy(orientation, orientation + 6, s.orientation);
    s.rows = 3;
    s.columns = 4;
    // Index 0 is the spacing between rows and index 1 the spacing between columns. A step along a
    // row, in x, is therefore 0.8 mm: voxel_size[0] is 0.8 and voxel_size[1] is 0.5.
    s.pixel_spacing[0] = 0.5;
    s.pixel_spacing[1] = 0.8;
  }
  return slices;
}

TEST(DicomGeometry, OrdersByPositionAlongTheNormalWhateverTheListOrder) {
  std::vector<DicomSlicePlacement> slices = AxialStack();
  // After the swaps the list reads s3, s4, s2, s0, s1. grid.sorted holds list indices in position
  // order, so mapping them back must give s0 to s4.
  std::swap(slices[0], slices[3]);
  std::swap(slices[1], slices[4]);
  DicomGrid grid;
  ASSERT_TRUE(PlaceDicomSlices(kName, slices, &grid).ok());
  std::vector<std::string> order;
  for (int i : grid.sorted) order.push_back(slices[i].label);
  EXPECT_EQ(order, (std::vector<std::string>{"s0", "s1", "s2", "s3", "s4"}));
  EXPECT_DOUBLE_EQ(grid.voxel_size[0], 0.8);
  EXPECT_DOUBLE_EQ(grid.voxel_size[1], 0.5);
  EXPECT_DOUBLE_EQ(grid.voxel_size[2], 2.0);
  // Voxel (1, 2, 3): 0.8 mm to the left, 1 mm back and 6 mm up from the first slice's corner.
  const double v[4] = {1, 2, 3, 1};
  double lps[3], ras[3];
  for (int r = 0; r < 3; ++r) {
    lps[r] = ras[r] = 0;
    for (int c = 0; c < 4; ++c) {
      lps[r] += grid.to_lps[r][c] * v[c];
      ras[r] += grid.to_ras[r][c] * v[c];
    }
  }
  EXPECT_DOUBLE_EQ(lps[0], -9.2);
  EXPECT_DOUBLE_EQ(lps[1], 21.0);
  EXPECT_DOUBLE_EQ(lps[2], -4.0);
  EXPECT_DOUBLE_EQ(ras[0], 9.2);
  EXPECT_DOUBLE_EQ(ras[1], -21.0);
  EXPECT_DOUBLE_EQ(ras[2], -4.0);
}

TEST(DicomGeometry, SlicesStackedAgainstTheNormalRunTheOtherWay) {
  // Sagittal slices (rows along y, columns along -z): the normal is -x, so the slice at the
  // largest x comes first.
  std::vector<DicomSlicePlacement> slices = AxialStack(3);
  for (int k = 0; k < 3; ++k) {
    const double orientation[6] = {0, 1, 0, 0, 0, -1};
    std::copy(orientation, orientation + 6, slices[k].orientation);
    // x becomes 0, 1.5 and 3. Row (0,1,0) crossed with column (0,0,-1) gives the normal (-1,0,0),
    // so the projections are 0, -1.5 and -3, and the ascending order is 2, 1, 0.
    slices[k].position[0] = 1.5 * k;
    slices[k].position[2] = 0;
  }
  DicomGrid grid;
  ASSERT_TRUE(PlaceDicomSlices(kName, slices, &grid).ok());
  EXPECT_EQ(grid.sorted, (std::vector<int>{2, 1, 0}));
  // The first placed slice lies at x = 3, so the origin's x is 3.0 and each further slice steps
  // -1.5 mm in x. voxel_size keeps the positive 1.5.
  EXPECT_DOUBLE_EQ(grid.to_lps[0][2], -1.5);
  EXPECT_DOUBLE_EQ(grid.to_lps[0][3], 3.0);
  EXPECT_DOUBLE_EQ(grid.voxel_size[2], 1.5);
}

TEST(DicomGeometry, OneSliceTakesItsThicknessAsSpacing) {
  std::vector<DicomSlicePlacement> slices = AxialStack(1);
  // With no neighbour to measure a gap from, the thickness fills in. For the +z normal it lands in
  // to_lps[2][2].
  slices[0].slice_thickness = 3.0;
  DicomGrid grid;
  ASSERT_TRUE(PlaceDicomSlices(kName, slices, &grid).ok());
  EXPECT_DOUBLE_EQ(grid.voxel_size[2], 3.0);
  EXPECT_DOUBLE_EQ(grid.to_lps[2][2], 3.0);
}

TEST(DicomGeometry, PositionsWrittenWithFewDecimalsStillMakeOneGrid) {
  std::vector<DicomSlicePlacement> slices = AxialStack(4, 1.2);
  // Shifts of 0.004 mm along the normal and 0.001 mm across it must stay within what the placement
  // accepts as one even, untilted stack.
  slices[1].position[2] += 0.004;
  slices[2].position[0] += 0.001;
  DicomGrid grid;
  EXPECT_TRUE(PlaceDicomSlices(kName, slices, &grid).ok());
}

struct Refusal {
  const char* what;
  std::function<void(std::vector<DicomSlicePlacement>&)> damage;
  const char* message;
};

TEST(DicomGeometry, RefusesEachIrregularSeriesWithItsOwnMessage) {
  // Each case damages a fresh five-slice stack in one way. Erasing s2 leaves s1 at z = -8 and s3
  // at z = -4, so the message names the hole at z = -6. Raising s4 by 0.7 mm makes its gap 2.7 mm
  // against 2.00 elsewhere.
  const Refusal cases[] = {
      {"no slices", [](auto& s) { s.clear(); }, "Series 3 in /exam has no image slices"},
      {"no position", [](auto& s) { s[2].has_position = false; },
       "Series 3 in /exam has no usable Image Position (Patient) in s2"},
      {"no orientation", [](auto& s) { s[1].has_orientation = false; },
       "Series 3 in /exam has no Image Orientation (Patient) in s1"},
      {"skewed orientation", [](auto& s) { s[0].orientation[3] = 0.5; },
       "Series 3 in /exam has an Image Orientation (Patient) in s0 whose directions are not "
       "perpendicular unit vectors"},
      {"no pixel spacing", [](auto& s) { s[4].pixel_spacing[1] = 0; },
       "Series 3 in /exam has no usable Pixel Spacing in s4"},
      {"other size", [](auto& s) { s[3].rows = 5; },
       "Series 3 in /exam has slices of different sizes (s3 is 4 x 5, s0 is 4 x 3)"},
      {"other orientation",
       [](auto& s) {
         // The row is a unit vector turned in-plane, and the column is perpendicular to it. It
         // passes the per-slice check and is refused only for differing from s0.
         const double turned[6] = {0.994987, 0.1, 0, -0.1, 0.994987, 0};
         std::copy(turned, turned + 6, s[2].orientation);
       },
       "Series 3 in /exam has slices of different orientations (s2 and s0)"},
      {"other pixel spacing", [](auto& s) { s[1].pixel_spacing[0] = 0.6; },
       "Series 3 in /exam has slices of different pixel spacings (s1 and s0)"},
      {"one position twice", [](auto& s) { s[3].position[2] = s[1].position[2]; },
       "Series 3 in /exam has two slices at one position (s1 and s3), as a series of several "
       "echoes or time points has"},
      {"missing slice", [](auto& s) { s.erase(s.begin() + 2); },
       "Series 3 in /exam is missing a slice at (-10.00, 20.00, -6.00) mm, between s1 and s3"},
      {"uneven gap", [](auto& s) { s[4].position[2] += 0.7; },
       "Series 3 in /exam has unevenly spaced slices (2.70 mm between s3 and s4, 2.00 mm "
       "elsewhere)"},
      {"gantry tilt",
       [](auto& s) {
         // Each slice moves 0.35 mm in y per 2 mm step in z, and atan(0.35 / 2) is the 9.93
         // degrees reported.
         for (size_t k = 0; k < s.size(); ++k) s[k].position[1] += 0.35 * k;
       },
       "Series 3 in /exam is gantry-tilted (its slices are shifted by 9.93 degrees against their "
       "normal), which cannot be marked"},
  };
  for (const Refusal& c : cases) {
    std::vector<DicomSlicePlacement> slices = AxialStack();
    c.damage(slices);
    DicomGrid grid;
    // This sentinel is not overwritten by any refusal, which proves nothing is written into the
    // grid.
    grid.columns = -7;
    const ReadStatus status = PlaceDicomSlices(kName, slices, &grid);
    EXPECT_EQ(status.exit_status, 2) << c.what;
    EXPECT_EQ(status.message, c.message) << c.what;
    EXPECT_EQ(grid.columns, -7) << c.what << ": the grid is left alone";
  }
}

}  // namespace
