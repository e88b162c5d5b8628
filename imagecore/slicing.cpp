#include "imagecore/slicing.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imagecore/error.h"

namespace {

// Where each input voxel lands in a reoriented volume: the output index of voxel (x, y, z) is
// base + x*step_x + y*step_y + z*step_z, with negative steps for reversed axes.
struct AxisMapping {
  int out_xsize, out_ysize, out_zsize;
  int64_t base, step_x, step_y, step_z;
};

bool MappingForCode(const Scene* scene, int code, AxisMapping* m) {
  const int64_t X = scene->xsize, Y = scene->ysize, Z = scene->zsize;
  switch (code) {
    case 1:  // (x, Z-1-z, y) in X, Z, Y
      *m = {scene->xsize, scene->zsize, scene->ysize, (Z - 1) * X, 1, X * Z, -X};
      return true;
    case 2:  // (z, y, X-1-x) in Z, Y, X
      *m = {scene->zsize, scene->ysize, scene->xsize, (X - 1) * Z * Y, -Z * Y, Z, 1};
      return true;
    case 3:  // (Y-1-y, x, z) in Y, X, Z
      *m = {scene->ysize, scene->xsize, scene->zsize, Y - 1, Y, -1, X * Y};
      return true;
    case -1:  // (x, z, Y-1-y) in X, Z, Y
      *m = {scene->xsize, scene->zsize, scene->ysize, (Y - 1) * X * Z, 1, -X * Z, X};
      return true;
    case -2:  // (Z-1-z, y, x) in Z, Y, X
      *m = {scene->zsize, scene->ysize, scene->xsize, Z - 1, Z * Y, Z, -1};
      return true;
    case -3:  // (y, X-1-x, z) in Y, X, Z
      *m = {scene->ysize, scene->xsize, scene->zsize, (X - 1) * Y, -Y, 1, X * Y};
      return true;
    default:
      return false;
  }
}

// One pass over the input in cubic tiles, so that both the contiguous input rows and whichever
// output axis is contiguous stay in cache while a tile is copied.
Scene* Reorient(const Scene* in, const AxisMapping& m) {
  constexpr int kTile = 16;
  Scene* out = CreateScene(m.out_xsize, m.out_ysize, m.out_zsize);
  const int* src = in->data;
  int* dst = out->data + m.base;
  const int64_t plane = int64_t{in->xsize} * in->ysize;
  for (int z0 = 0; z0 < in->zsize; z0 += kTile) {
    const int z1 = z0 + kTile < in->zsize ? z0 + kTile : in->zsize;
    for (int y0 = 0; y0 < in->ysize; y0 += kTile) {
      const int y1 = y0 + kTile < in->ysize ? y0 + kTile : in->ysize;
      for (int x0 = 0; x0 < in->xsize; x0 += kTile) {
        const int x1 = x0 + kTile < in->xsize ? x0 + kTile : in->xsize;
        for (int z = z0; z < z1; ++z) {
          for (int y = y0; y < y1; ++y) {
            const int* row = src + z * plane + int64_t{y} * in->xsize;
            int* target = dst + z * m.step_z + y * m.step_y;
            for (int x = x0; x < x1; ++x) target[x * m.step_x] = row[x];
          }
        }
      }
    }
  }
  return out;
}

// Saturating conversion of a zoomed value: extrapolated weights near the border can leave the
// range of the pixels themselves.
int TruncateToInt(double v) {
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

int ScaledSize(int size, float factor) {
  const double scaled = size * std::fabs(static_cast<double>(factor)) + 0.5;
  if (!(scaled < 2147483648.0)) Error("Zoom factor out of range", "Scale");  // also NaN
  return static_cast<int>(scaled);
}

// Where output column (or row) i samples its input: the nearest index, the lower neighbour and
// the two weights. It depends on that one coordinate only, so it is worked out once per column
// and once per row instead of once per pixel.
struct Sample {
  int nearest, low;
  double w_low, w_high;
};

Sample SampleAt(int i, int out_size, int in_size, float reciprocal) {
  const float p = static_cast<float>((i - out_size * 0.5) * reciprocal + in_size * 0.5);
  const int nearest = static_cast<int>(p + 0.5);  // truncation toward zero, as the rule says
  const int low = nearest <= p ? nearest : nearest - 1;
  return {nearest, low, low + 1 - static_cast<double>(p), static_cast<double>(p) - low};
}

}  // namespace

Image* GetSlice(const Scene* scene, int z) {
  if (z < 0 || z >= scene->zsize) Error("Slice index outside the volume", "GetSlice");
  Image* image = CreateImage(scene->xsize, scene->ysize);
  std::memcpy(image->data, scene->data + scene->slice_offset[z],
              sizeof(int) * static_cast<size_t>(scene->xsize) * scene->ysize);
  return image;
}

Image* GetYSlice(const Scene* scene, int y) {
  if (y < 0 || y >= scene->ysize) Error("Slice index outside the volume", "GetYSlice");
  Image* image = CreateImage(scene->zsize, scene->xsize);
  for (int x = 0; x < scene->xsize; ++x) {
    int* out_row = image->data + image->row_offset[x];
    const int* column = scene->data + x + scene->row_offset[y];
    for (int z = 0; z < scene->zsize; ++z) out_row[z] = column[scene->slice_offset[z]];
  }
  return image;
}

Image* Scale(const Image* image, float sx, float sy) {
  if (sx == 0.0f) sx = 1.0f;
  if (sy == 0.0f) sy = 1.0f;
  const int inc = image->ncols, inr = image->nrows;
  const int onc = ScaledSize(inc, sx), onr = ScaledSize(inr, sy);
  Image* out = CreateImage(onc, onr);
  const float rx = 1.0f / sx, ry = 1.0f / sy;
  std::vector<Sample> columns(static_cast<size_t>(onc));
  for (int x = 0; x < onc; ++x) columns[x] = SampleAt(x, onc, inc, rx);
  const int* in = image->data;
  for (int y = 0; y < onr; ++y) {
    const Sample row = SampleAt(y, onr, inr, ry);
    if (row.nearest < 0 || row.nearest >= inr) continue;  // the whole row stays 0
    const bool row0_inside = row.low >= 0 && row.low < inr;
    const bool row1_inside = row.low + 1 >= 0 && row.low + 1 < inr;
    const int* nearest_row = in + image->row_offset[row.nearest];
    const int* row0 = row0_inside ? in + image->row_offset[row.low] : nullptr;
    const int* row1 = row1_inside ? in + image->row_offset[row.low + 1] : nullptr;
    int* out_row = out->data + out->row_offset[y];
    for (int x = 0; x < onc; ++x) {
      const Sample& c = columns[x];
      if (c.nearest < 0 || c.nearest >= inc) continue;
      const bool columns_inside = c.low >= 0 && c.low + 1 < inc;
      const double nearest = nearest_row[c.nearest];
      const double upper = columns_inside && row0_inside
                               ? c.w_low * row0[c.low] + c.w_high * row0[c.low + 1]
                               : nearest;
      const double lower = columns_inside && row1_inside
                               ? c.w_low * row1[c.low] + c.w_high * row1[c.low + 1]
                               : nearest;
      out_row[x] = TruncateToInt(row.w_low * upper + row.w_high * lower);
    }
  }
  return out;
}

int ValidPixel(const Image* image, int x, int y) {
  return x >= 0 && x < image->ncols && y >= 0 && y < image->nrows ? 1 : 0;
}

Scene* RotateAxis(const Scene* scene, int code) {
  AxisMapping mapping;
  if (!MappingForCode(scene, code, &mapping)) return nullptr;
  return Reorient(scene, mapping);
}

Scene* AxialToSagittal(const Scene* scene) {
  // RotateAxis 2 then -3, composed: (x, y, z) goes to (y, Z-1-z, X-1-x) in a Y, Z, X volume.
  const int64_t X = scene->xsize, Y = scene->ysize, Z = scene->zsize;
  const AxisMapping mapping = {
      scene->ysize, scene->zsize, scene->xsize, (Z - 1) * Y + (X - 1) * Y * Z, -Y * Z, 1, -Y};
  return Reorient(scene, mapping);
}
