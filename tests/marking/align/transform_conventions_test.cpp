// The tilt correction carried through both file forms: a table of grids (voxel sizes, stored axis
// orders of both handednesses, an oblique grid, one without scanner coordinates) on which the ITK
// file and the FLIRT matrix, read back from their text and carried to world coordinates by the
// tools' own conventions written out again here, both give the motion that puts the marked plane
// on the grid's middle.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "marking/align/plane_alignment.h"
#include "marking/align/transform_files.h"

namespace {

struct GridCase {
  const char* name;
  int size[3];
  double voxel_size[3];
  bool scanner;
  double affine[3][4];  // voxel to RAS when `scanner`
};

const double kS = std::sin(10 * M_PI / 180), kC = std::cos(10 * M_PI / 180);

const GridCase kGrids[] = {
    {"ras_1mm", {64, 72, 60}, {1, 1, 1}, true, {{1, 0, 0, -32}, {0, 1, 0, -40}, {0, 0, 1, -20}}},
    {"las_anisotropic", {60, 64, 40}, {0.9, 0.9, 1.2}, true,
     {{-0.9, 0, 0, 27}, {0, 0.9, 0, -30}, {0, 0, 1.2, -24}}},
    {"sagittal_pir_thick", {48, 50, 30}, {1, 1, 3}, true,
     {{0, 0, 3, -45}, {-1, 0, 0, 24}, {0, -1, 0, 25}}},
    {"sagittal_left_handed", {48, 50, 30}, {1, 1, 3}, true,
     {{0, 0, -3, 45}, {-1, 0, 0, 24}, {0, -1, 0, 25}}},
    {"oblique_half_mm", {90, 100, 80}, {0.5, 0.5, 0.5}, true,
     {{0.5 * kC, -0.5 * kS, 0, -20}, {0.5 * kS, 0.5 * kC, 0, -25}, {0, 0, 0.5, -20}}},
    {"no_scanner_sagittal", {40, 44, 50}, {1.2, 1, 0.8}, false, {}},
};

VolumeGeometry GridOf(const GridCase& c) {
  VolumeGeometry g = GridGeometry(c.size[0], c.size[1], c.size[2], c.voxel_size[0],
                                  c.voxel_size[1], c.voxel_size[2]);
  g.has_scanner = c.scanner;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) g.voxel_to_scanner[r][k] = c.affine[r][k];
  return g;
}

// Reads "Parameters: a00 a01 ... a22 t0 t1 t2" of an ITK file with a zero centre.
Affine3 ReadItk(const std::string& text) {
  EXPECT_EQ(text.rfind("#Insight Transform File V1.0\n#Transform 0\n"
                       "Transform: AffineTransform_double_3_3\nParameters: ", 0), 0u) << text;
  EXPECT_NE(text.find("\nFixedParameters: 0 0 0\n"), std::string::npos) << text;
  std::istringstream in(text.substr(text.find("Parameters: ") + 12));
  Affine3 a;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) in >> a.m[r][c];
  for (int r = 0; r < 3; ++r) in >> a.m[r][3];
  EXPECT_FALSE(in.fail());
  return a;
}

Affine3 ReadFlirt(const std::string& text) {
  std::istringstream in(text);
  Affine3 a;
  double last[4];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) in >> a.m[r][c];
  for (double& v : last) in >> v;
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(last[0], 0);
  EXPECT_EQ(last[3], 1);
  return a;
}

// FLIRT's scaled voxels as its users know them: sizes along the diagonal, x run from the other
// end when the voxel to world mapping keeps the handedness of RAS.
Affine3 ScaledVoxelsAsFlirtSees(const GridCase& c) {
  Affine3 v;
  for (int i = 0; i < 3; ++i) v.m[i][i] = c.voxel_size[i];
  const double(*m)[4] = c.affine;
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (c.scanner && det > 0) {
    v.m[0][0] = -c.voxel_size[0];
    v.m[0][3] = (c.size[0] - 1) * c.voxel_size[0];
  }
  return v;
}

void ExpectNear(const VoxelPoint& a, const VoxelPoint& b, double tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class TransformConventions : public ::testing::TestWithParam<GridCase> {};

TEST_P(TransformConventions, BothFilesPutTheMarkedPlaneOnTheGridsMiddle) {
  const GridCase& c = GetParam();
  const VolumeGeometry grid = GridOf(c);
  const Affine3 to_world = VoxelToWorld(grid);
  Affine3 to_voxel;
  ASSERT_TRUE(Invert(to_world, &to_voxel));
  // A plane 7 degrees off the left-right world axis (the one nearest its normal), through a
  // point off the grid's centre, marked at points spread over it.
  const int axis = c.scanner ? 0 : 2;
  const int u = (axis + 1) % 3, w = (axis + 2) % 3;
  const VoxelPoint centre_voxel{c.size[0] * 0.45, c.size[1] * 0.52, c.size[2] * 0.47};
  const VoxelPoint centre = Apply(to_world, centre_voxel);
  const double q[3] = {centre.x, centre.y, centre.z};
  double n[3] = {0, 0, 0};
  n[axis] = std::cos(7 * M_PI / 180);
  n[u] = std::sin(7 * M_PI / 180) * 0.6;
  n[w] = -std::sin(7 * M_PI / 180) * 0.8;
  std::vector<VoxelPoint> marks;
  for (double a : {-12.0, 0.0, 15.0}) {
    for (double b : {-10.0, 9.0}) {
      double p[3];
      p[u] = q[u] + a;
      p[w] = q[w] + b;
      p[axis] = q[axis] - (n[u] * a + n[w] * b) / n[axis];
      marks.push_back(Apply(to_voxel, VoxelPoint{p[0], p[1], p[2]}));
    }
  }

  PlaneAlignment alignment;
  ASSERT_EQ(AlignPlane(marks, grid, &alignment), "");
  EXPECT_EQ(alignment.left_right_axis, axis);
  EXPECT_NEAR(alignment.tilt_degrees, 7.0, 1e-9);
  const VoxelPoint middle_voxel{(c.size[0] - 1) / 2.0, (c.size[1] - 1) / 2.0,
                                (c.size[2] - 1) / 2.0};
  const VoxelPoint middle = Apply(to_world, middle_voxel);
  const double middle_on_axis[3] = {middle.x, middle.y, middle.z};

  const Affine3 itk = ReadItk(ItkTransformText(alignment));
  const Affine3 flirt = ReadFlirt(FlirtMatrixText(FlirtMatrix(alignment, grid)));
  // ITK's physical points are LPS; without scanner coordinates the file is in voxels times sizes.
  Affine3 lps;
  if (c.scanner) lps.m[0][0] = lps.m[1][1] = -1;
  const Affine3 itk_in_world = Compose(lps, Compose(itk, lps));
  const Affine3 scaled = ScaledVoxelsAsFlirtSees(c);
  Affine3 unscaled;
  ASSERT_TRUE(Invert(scaled, &unscaled));
  const Affine3 flirt_in_world =
      Compose(to_world, Compose(unscaled, Compose(flirt, Compose(scaled, to_voxel))));

  for (const VoxelPoint& mark : marks) {
    const VoxelPoint p = Apply(to_world, mark);
    const VoxelPoint corrected = Apply(flirt_in_world, p);
    const double along[3] = {corrected.x, corrected.y, corrected.z};
    EXPECT_NEAR(along[axis], middle_on_axis[axis], 1e-6) << "FLIRT: the mark leaves the middle";
    ExpectNear(corrected, Apply(alignment.to_corrected, p), 1e-6, "FLIRT against the motion");
    // ITK maps the corrected image's points back to the original's.
    ExpectNear(Apply(itk_in_world, corrected), p, 1e-6, "ITK does not undo FLIRT");
  }
  // A rigid motion: lengths kept, so the corrected volume is the head itself, turned.
  const VoxelPoint a = Apply(alignment.to_corrected, Apply(to_world, marks[0]));
  const VoxelPoint b = Apply(alignment.to_corrected, Apply(to_world, marks[5]));
  const VoxelPoint a0 = Apply(to_world, marks[0]), b0 = Apply(to_world, marks[5]);
  EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z),
              std::hypot(a0.x - b0.x, a0.y - b0.y, a0.z - b0.z), 1e-9);
  // The shift is along the left-right axis only, and the rotation has no turn about it.
  EXPECT_EQ(alignment.shift_mm[u], 0);
  EXPECT_EQ(alignment.shift_mm[w], 0);
}

INSTANTIATE_TEST_SUITE_P(Grids, TransformConventions, ::testing::ValuesIn(kGrids),
                         [](const ::testing::TestParamInfo<GridCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(PlaneAlignment, RefusesPointsThatDefineNoPlane) {
  const VolumeGeometry grid = GridGeometry(10, 10, 10, 1, 1, 1);
  PlaneAlignment alignment;
  EXPECT_EQ(AlignPlane({{1, 1, 1}, {1, 1, 1}, {2, 2, 2}}, grid, &alignment),
            "fewer than three distinct points define no plane");
  EXPECT_EQ(AlignPlane({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}, grid, &alignment),
            "the points lie on one line and define no plane");
  EXPECT_EQ(AlignPlane({{0, 0, 5}, {9, 0, 5}, {0, 9, 6}, {9, 9, 6}}, GridOf(kGrids[0]), &alignment),
            "the plane lies 90.0 degrees from the sagittal plane, more than 45; not a mid-sagittal "
            "plane");
  const VolumeGeometry flat = GridGeometry(10, 10, 10, 1, 0, 1);
  EXPECT_EQ(AlignPlane({{1, 1, 1}, {1, 2, 1}, {1, 1, 2}}, flat, &alignment),
            "the voxel sizes are not all positive numbers");
}

}  // namespace
