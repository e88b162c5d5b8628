/*
 * Checks the slicing, zoom and rotation calls of imagecore/slicing.h against hand-worked values.
 * Scenes are filled so each voxel's value names its position (PositionScene) or differs from every
 * other (NumberedScene), so a voxel copied to the wrong place shows up as a wrong number. Zoom
 * results are checked three ways: against small tables, against ReferenceScale's pixel-by-pixel
 * rule, and at extreme values. Rotations are checked against a per-code mapping and against their
 * inverse codes. Refused inputs are death tests that expect exit code 255 and exactly the core's
 * error line.
 */
#include "imagecore/slicing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "test_support.h"

namespace {

using ::testing::ExitedWithCode;

// Voxel (x, y, z) holds 100x + 10y + z, so every value names its own position.
Scene* PositionScene(int xsize, int ysize, int zsize) {
  Scene* scene = CreateScene(xsize, ysize, zsize);
  for (int z = 0; z < zsize; ++z)
    for (int y = 0; y < ysize; ++y)
      for (int x = 0; x < xsize; ++x) Voxel(scene, x, y, z) = 100 * x + 10 * y + z;
  return scene;
}

// Every voxel differs, for sizes beyond 10 along an axis.
Scene* NumberedScene(int xsize, int ysize, int zsize) {
  Scene* scene = CreateScene(xsize, ysize, zsize);
  for (int i = 0; i < xsize * ysize * zsize; ++i) scene->data[i] = i;
  return scene;
}

TEST(GetSliceTest, CutsPlanesOfConstantZAndY) {
  Scene* scene = PositionScene(2, 3, 4);
  // At z = 3 the slice has x along its 2 columns and y along its 3 rows, column fastest, so pixel
  // (1, 2) is voxel (1, 2, 3) with value 123.
  Image* z_slice = GetSlice(scene, 3);
  ASSERT_EQ(z_slice->ncols, 2);
  ASSERT_EQ(z_slice->nrows, 3);
  EXPECT_EQ(Pixel(z_slice, 1, 2), 123);
  EXPECT_EQ(PixelsOf(z_slice), (std::vector<int>{3, 103, 13, 113, 23, 123}));

  // A y slice puts z along its 4 columns and x along its 2 rows, so pixel (3, 1) is voxel (1, 2,
  // 3) again.
  Image* y_slice = GetYSlice(scene, 2);
  ASSERT_EQ(y_slice->ncols, 4);
  ASSERT_EQ(y_slice->nrows, 2);
  EXPECT_EQ(Pixel(y_slice, 3, 1), 123);
  EXPECT_EQ(PixelsOf(y_slice), (std::vector<int>{20, 21, 22, 23, 120, 121, 122, 123}));
  DestroyImage(z_slice);
  DestroyImage(y_slice);
  DestroyScene(scene);
}

TEST(GetSliceDeathTest, RefusesIndicesOutsideTheVolume) {
  Scene* scene = PositionScene(2, 3, 4);
  // 4 is one past the last of the 4 z planes, and the y loop's 3 is one past the 3 rows.
  for (int z : {-1, 4, INT_MAX}) {
    EXPECT_EXIT(GetSlice(scene, z), ExitedWithCode(255),
                ErrorMessage("Slice index outside the volume", "GetSlice"));
  }
  for (int y : {-1, 3, INT_MIN}) {
    EXPECT_EXIT(GetYSlice(scene, y), ExitedWithCode(255),
                ErrorMessage("Slice index outside the volume", "GetYSlice"));
  }
  DestroyScene(scene);
}

TEST(ValidPixelTest, InsideOnly) {
  Image* image = CreateImage(3, 2);
  // Arguments are (column, row) on 3 columns and 2 rows, and one step past any edge gives 0.
  EXPECT_EQ(ValidPixel(image, 0, 0), 1);
  EXPECT_EQ(ValidPixel(image, 2, 1), 1);
  EXPECT_EQ(ValidPixel(image, 3, 1), 0);
  EXPECT_EQ(ValidPixel(image, 2, 2), 0);
  EXPECT_EQ(ValidPixel(image, -1, 0), 0);
  EXPECT_EQ(ValidPixel(image, 0, -1), 0);
  DestroyImage(image);
}

struct ScaleCase {
  const char* name;
  int ncols, nrows;
  std::vector<int> in;
  float sx, sy;
  int out_cols, out_rows;
  std::vector<int> expected;
};

TEST(ScaleTest, BilinearZoomOfSmallImages) {
  const std::vector<int> grid = {1, 2, 3, 4, 5, 6};
  // Traced by ReferenceScale's rule, doubling {10, 20} maps output columns 0..3 to input positions
  // 0, 0.5, 1 and 1.5. Position 1.5 rounds to column 2, which is outside, so it stays 0, and
  // position 1 has no right neighbour, so it takes pixel 1 unmixed. In the single column, output
  // row 1 maps to 0.5 and rounds to row 1, and both weighted rows fall back to that pixel, giving
  // 20 rather than 15. Mirroring maps columns 0, 1 and 2 to 3, 2 and 1, so column 0 falls outside.
  // Halving samples positions 0 and 2.
  const ScaleCase cases[] = {
      {"factor 1 is the identity", 3, 2, grid, 1, 1, 3, 2, grid},
      {"factor 0 means 1", 3, 2, grid, 0, 0, 3, 2, grid},
      {"doubling a row", 2, 1, {10, 20}, 2, 1, 4, 1, {10, 15, 20, 0}},
      // The last column has no right neighbour, so it takes the nearest pixel in every row.
      {"doubling a single column", 1, 2, {10, 20}, 1, 2, 1, 4, {10, 20, 20, 0}},
      {"doubling two columns", 2, 2, {10, 20, 30, 40}, 1, 2, 2, 4, {10, 20, 20, 40, 30, 40, 0, 0}},
      {"mean truncates", 2, 1, {10, 15}, 2, 1, 4, 1, {10, 12, 15, 0}},
      {"mean of negatives truncates toward zero", 2, 1, {-10, -15}, 2, 1, 4, 1, {-10, -12, -15, 0}},
      {"negative factor mirrors", 3, 1, {1, 2, 3}, -1, 1, 3, 1, {0, 3, 2}},
      {"halving samples every other pixel", 4, 1, {10, 20, 30, 40}, 0.5f, 1, 2, 1, {10, 30}},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Image* image = ImageOf(c.ncols, c.nrows, c.in);
    Image* out = Scale(image, c.sx, c.sy);
    ASSERT_EQ(out->ncols, c.out_cols);
    ASSERT_EQ(out->nrows, c.out_rows);
    EXPECT_EQ(PixelsOf(out), c.expected);
    EXPECT_EQ(PixelsOf(image), c.in);
    DestroyImage(out);
    DestroyImage(image);
  }
}

TEST(ScaleTest, SliceSizesAtTheDisplayZooms) {
  Image* image = CreateImage(256, 256);
  for (int i = 0; i < 256 * 256; ++i) image->data[i] = 1 + i % 251;

  // 384 is 256 times 1.5. Column 383 maps back to 191 / 1.5 + 128 = 255.33, which rounds to column
  // 255 and so stays inside.
  Image* one_and_half = Scale(image, 1.5f, 1.5f);
  EXPECT_EQ(one_and_half->ncols, 384);
  EXPECT_EQ(one_and_half->nrows, 384);
  EXPECT_NE(Pixel(one_and_half, 383, 100), 0);  // the last column still falls inside
  EXPECT_NE(Pixel(one_and_half, 100, 383), 0);

  Image* doubled = Scale(image, 2.0f, 2.0f);
  ASSERT_EQ(doubled->ncols, 512);
  ASSERT_EQ(doubled->nrows, 512);
  // Column and row 511 map back to 255.5, which rounds to 256, one past the input, so they are
  // left at 0.
  for (int i = 0; i < 512; ++i) {
    EXPECT_EQ(Pixel(doubled, 511, i), 0);
    EXPECT_EQ(Pixel(doubled, i, 511), 0);
  }
  // Even output pixels land on input pixels; odd ones between two.
  EXPECT_EQ(Pixel(doubled, 20, 40), Pixel(image, 10, 20));
  // Column 21 maps to 10.5, halfway between input columns 10 and 11 with weight 0.5 each, and row
  // 40 maps exactly to row 20.
  EXPECT_EQ(Pixel(doubled, 21, 40), (Pixel(image, 10, 20) + Pixel(image, 11, 20)) / 2);
  DestroyImage(doubled);
  DestroyImage(one_and_half);
  DestroyImage(image);
}

// The zoom rule pixel by pixel, as written, to check the tabulated implementation against.
Image* ReferenceScale(const Image* in, float sx, float sy) {
  if (sx == 0) sx = 1;
  if (sy == 0) sy = 1;
  const int inc = in->ncols, inr = in->nrows;
  const int onc = static_cast<int>(inc * std::fabs(sx) + 0.5);
  const int onr = static_cast<int>(inr * std::fabs(sy) + 0.5);
  Image* out = CreateImage(onc, onr);
  // Inverse factors map each output pixel back about both centres, px = (x - onc/2) / sx + inc/2,
  // so a negative factor mirrors about the centre.
  const float rx = 1.0f / sx, ry = 1.0f / sy;
  auto inside = [in](int c, int r) { return ValidPixel(in, c, r) == 1; };
  auto P = [in](int c, int r) { return static_cast<double>(in->data[c + in->row_offset[r]]); };
  for (int y = 0; y < onr; ++y)
    for (int x = 0; x < onc; ++x) {
      const float px = static_cast<float>((x - onc * 0.5) * rx + inc * 0.5);
      const float py = static_cast<float>((y - onr * 0.5) * ry + inr * 0.5);
      const int ix = static_cast<int>(px + 0.5), iy = static_cast<int>(py + 0.5);
      if (!inside(ix, iy)) continue;
      // x0 is floor(px) for px >= -1. The + 0.5 rounding truncates toward zero, so a position such
      // as -1.33 still gives ix = 0 and counts as inside, while x0 stays -1 and the weights
      // extrapolate (1.33 and -0.33).
      const int x0 = ix <= px ? ix : ix - 1, x1 = x0 + 1;
      const int y0 = iy <= py ? iy : iy - 1, y1 = y0 + 1;
      const double wx0 = x1 - static_cast<double>(px), wx1 = static_cast<double>(px) - x0;
      const double wy0 = y1 - static_cast<double>(py), wy1 = static_cast<double>(py) - y0;
      // A row whose two neighbours are not both inside is replaced by the nearest pixel (ix, iy),
      // so borders repeat instead of mixing with 0.
      const double upper =
          inside(x0, y0) && inside(x1, y0) ? wx0 * P(x0, y0) + wx1 * P(x1, y0) : P(ix, iy);
      const double lower =
          inside(x0, y1) && inside(x1, y1) ? wx0 * P(x0, y1) + wx1 * P(x1, y1) : P(ix, iy);
      Pixel(out, x, y) = static_cast<int>(wy0 * upper + wy1 * lower);
    }
  return out;
}

TEST(ScaleTest, MatchesTheRuleAppliedPixelByPixel) {
  Image* image = CreateImage(23, 17);
  for (int i = 0; i < 23 * 17; ++i) image->data[i] = (i * 7919) % 1013 - 200;
  const float factors[][2] = {
      {1.5f, 1.5f}, {2.0f, 2.0f}, {0.7f, 1.3f}, {-1.5f, 2.5f}, {3.0f, -0.4f}};
  for (const auto& f : factors) {
    SCOPED_TRACE(testing::Message() << f[0] << ", " << f[1]);
    Image* got = Scale(image, f[0], f[1]);
    Image* want = ReferenceScale(image, f[0], f[1]);
    ASSERT_EQ(got->ncols, want->ncols);
    ASSERT_EQ(got->nrows, want->nrows);
    EXPECT_EQ(PixelsOf(got), PixelsOf(want));
    DestroyImage(want);
    DestroyImage(got);
  }
  DestroyImage(image);
}

TEST(ScaleTest, ExtremePixelsNearTheBorderDoNotOverflow) {
  // Shrinking 4 rows to 1 maps the output row to -1.33, above the input, where the weights
  // (1.33 and -0.33) extrapolate and can leave the int range by a fraction.
  Image* image = ImageOf(2, 4, {INT_MAX, INT_MIN, 0, 0, 0, 0, 0, 0});
  // Output rows are int(4 * 0.15 + 0.5) = 1. Row 0 maps to -1.33, which rounds toward zero to
  // input row 0 and so is inside, and both weighted rows then read row 0, giving about the input
  // pixel itself.
  Image* out = Scale(image, 1.0f, 0.15f);
  ASSERT_EQ(out->ncols, 2);
  ASSERT_EQ(out->nrows, 1);
  EXPECT_GE(Pixel(out, 0, 0), INT_MAX - 1);
  EXPECT_LE(Pixel(out, 1, 0), INT_MIN + 1);
  DestroyImage(out);
  DestroyImage(image);
}

TEST(ScaleDeathTest, RefusesFactorsWithoutAnImageSize) {
  Image* image = CreateImage(4, 4);
  // 1e30 times 4 columns gives no size an int can hold, and a NaN factor gives no size at all, so
  // both must be refused with the exact message.
  EXPECT_EXIT(Scale(image, 1e30f, 1.0f), ExitedWithCode(255),
              ErrorMessage("Zoom factor out of range", "Scale"));
  EXPECT_EXIT(Scale(image, 1.0f, __builtin_nanf("")), ExitedWithCode(255),
              ErrorMessage("Zoom factor out of range", "Scale"));
  DestroyImage(image);
}

// Reference mapping of each code, straight from the axis table.
void ExpectRotated(const Scene* in, const Scene* out, int code) {
  // Codes 1, 2 and 3 keep the x, y and z index respectively, and the negative codes turn back. For
  // example, code 1 sends (x, y, z) to (x, Z-1-z, y), so its output has sizes X, Z, Y.
  const int X = in->xsize, Y = in->ysize, Z = in->zsize;
  for (int z = 0; z < Z; ++z)
    for (int y = 0; y < Y; ++y)
      for (int x = 0; x < X; ++x) {
        int ox = 0, oy = 0, oz = 0;
        switch (code) {
          case 1:
            ox = x, oy = Z - 1 - z, oz = y;
            break;
          case 2:
            ox = z, oy = y, oz = X - 1 - x;
            break;
          case 3:
            ox = Y - 1 - y, oy = x, oz = z;
            break;
          case -1:
            ox = x, oy = z, oz = Y - 1 - y;
            break;
          case -2:
            ox = Z - 1 - z, oy = y, oz = x;
            break;
          case -3:
            ox = y, oy = X - 1 - x, oz = z;
            break;
        }
        const int got = out->data[ox + out->row_offset[oy] + out->slice_offset[oz]];
        ASSERT_EQ(got, in->data[x + in->row_offset[y] + in->slice_offset[z]])
            << "code " << code << " voxel " << x << "," << y << "," << z;
      }
}

TEST(RotateAxisTest, EachCodeMovesVoxelsAsTabledAndItsInverseUndoesIt) {
  // Sizes above the copy's tile edge, and not multiples of it.
  Scene* scene = NumberedScene(19, 35, 17);
  // dx is set so the checks below show the rotated scene does not carry it: it comes back as 1,
  // with max_value 0.
  scene->dx = 0.5f;
  for (int code : {1, 2, 3, -1, -2, -3}) {
    SCOPED_TRACE(code);
    Scene* turned = RotateAxis(scene, code);
    ASSERT_NE(turned, nullptr);
    const int axis = code > 0 ? code : -code;
    const int X = scene->xsize, Y = scene->ysize, Z = scene->zsize;
    const int expected_sizes[4][3] = {{0, 0, 0}, {X, Z, Y}, {Z, Y, X}, {Y, X, Z}};
    EXPECT_EQ(turned->xsize, expected_sizes[axis][0]);
    EXPECT_EQ(turned->ysize, expected_sizes[axis][1]);
    EXPECT_EQ(turned->zsize, expected_sizes[axis][2]);
    EXPECT_EQ(turned->dx, 1.0f);
    EXPECT_EQ(turned->max_value, 0);
    ExpectRotated(scene, turned, code);

    Scene* back = RotateAxis(turned, -code);
    EXPECT_EQ(back->xsize, X);
    EXPECT_EQ(back->ysize, Y);
    EXPECT_EQ(back->zsize, Z);
    EXPECT_EQ(VoxelsOf(back), VoxelsOf(scene));
    DestroyScene(back);
    DestroyScene(turned);
  }
  DestroyScene(scene);
}

TEST(RotateAxisTest, OtherCodesGiveNull) {
  Scene* scene = CreateScene(2, 2, 2);
  // Only ±1..±3 are codes, so 0, ±4 and INT_MIN, which has no positive int counterpart, must all
  // give null.
  for (int code : {0, 4, -4, INT_MIN}) EXPECT_EQ(RotateAxis(scene, code), nullptr) << code;
  DestroyScene(scene);
}

TEST(AxialToSagittalTest, EqualsRotateAxisTwoThenMinusThree) {
  const int sizes[][3] = {{2, 3, 4}, {1, 1, 1}, {33, 18, 20}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << "x" << size[2]);
    Scene* scene = NumberedScene(size[0], size[1], size[2]);
    Scene* sagittal = AxialToSagittal(scene);
    Scene* first = RotateAxis(scene, 2);
    // Code 2 gives sizes (Z, Y, X), and -3 applied to that gives (Y, Z, X), the sizes checked
    // below.
    Scene* composed = RotateAxis(first, -3);
    EXPECT_EQ(sagittal->xsize, size[1]);
    EXPECT_EQ(sagittal->ysize, size[2]);
    EXPECT_EQ(sagittal->zsize, size[0]);
    EXPECT_EQ(VoxelsOf(sagittal), VoxelsOf(composed));
    DestroyScene(composed);
    DestroyScene(first);
    DestroyScene(sagittal);
    DestroyScene(scene);
  }
}

TEST(AxialToSagittalTest, VoxelLandsAtYThenFlippedZThenFlippedX) {
  Scene* scene = PositionScene(2, 3, 4);
  Scene* sagittal = AxialToSagittal(scene);
  ASSERT_EQ(sagittal->xsize, 3);
  ASSERT_EQ(sagittal->ysize, 4);
  ASSERT_EQ(sagittal->zsize, 2);
  // Composing the two codes sends (x, y, z) to (y, Z-1-z, X-1-x), so input (1, 2, 0) goes to (2,
  // 3, 0) and (0, 0, 3) goes to (0, 0, 1).
  EXPECT_EQ(Voxel(sagittal, 2, 3, 0), 120);  // input (1, 2, 0)
  EXPECT_EQ(Voxel(sagittal, 0, 0, 1), 3);    // input (0, 0, 3)
  DestroyScene(sagittal);
  DestroyScene(scene);
}

}  // namespace
