#include "imagecore/intensity.h"

#include <climits>
#include <cstdint>

#include "imagecore/error.h"

namespace {

// The shared stretch rule, applied element by element. The tests run in a fixed order that makes
// f1 == f2 a step and f2 < f1 a threshold at f1.
void StretchValues(const int* in, int* out, int n, int f1, int f2, int g1, int g2) {
  if (f1 == f2 || f2 < f1) {
    for (int i = 0; i < n; ++i) out[i] = in[i] < f1 ? g1 : g2;
    return;
  }
  // In 64 bits so that extreme ranges neither overflow nor lose the integer difference.
  const double k = (static_cast<double>(g2) - g1) / (static_cast<double>(f2) - f1);
  const double base = g1;
  for (int i = 0; i < n; ++i) {
    const int v = in[i];
    if (v < f1) {
      out[i] = g1;
    } else if (v > f2) {
      out[i] = g2;
    } else {
      // The result lies between g1 and g2 up to rounding below one, so it always fits an int.
      out[i] = static_cast<int>(base + k * static_cast<double>(static_cast<int64_t>(v) - f1));
    }
  }
}

int VoxelCount(const Scene* scene) {
  return scene->xsize * scene->ysize * scene->zsize;
}

}  // namespace

int MaximumValue(const Image* image) {
  const int n = image->ncols * image->nrows;
  int max = image->data[0];
  for (int i = 1; i < n; ++i) max = image->data[i] > max ? image->data[i] : max;
  return max;
}

int MaximumValue3(Scene* scene) {
  const int n = VoxelCount(scene);
  const int* data = scene->data;
  // Independent running maxima in fixed-size steps, which the compiler turns into vector
  // instructions; a single running maximum is a serial chain through every voxel.
  constexpr int kLanes = 32;
  int lanes[kLanes] = {};
  int i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    for (int j = 0; j < kLanes; ++j) lanes[j] = data[i + j] > lanes[j] ? data[i + j] : lanes[j];
  }
  int max = 0;
  for (; i < n; ++i) max = data[i] > max ? data[i] : max;
  for (int j = 0; j < kLanes; ++j) max = lanes[j] > max ? lanes[j] : max;
  scene->max_value = max;
  return max;
}

Curve* Histogram3(Scene* scene) {
  const int max = MaximumValue3(scene);
  // max + 1 points would not fit the count; no histogram of that size could be held anyway.
  if (max == INT_MAX) Error("Cannot allocate memory space", "AllocDoubleArray");
  Curve* histogram = CreateCurve(max + 1);
  const int n = VoxelCount(scene);
  const int* data = scene->data;
  double* counts = histogram->yval;
  for (int i = 0; i < n; ++i) {
    if (data[i] >= 0) counts[data[i]] += 1.0;  // a negative voxel has no bin
  }
  for (int i = 0; i <= max; ++i) histogram->xval[i] = i;
  return histogram;
}

int MaximumValue3_no_outlier(Scene* scene, double fraction) {
  if (!(fraction > 0.0)) fraction = 0.0;  // also catches NaN
  if (fraction > 1.0) fraction = 1.0;
  double remaining = static_cast<int64_t>(scene->xsize * fraction * scene->ysize * scene->zsize);
  Curve* histogram = Histogram3(scene);
  int i = histogram->npoints - 1;
  // Taking a whole bin at once is the same walk as taking its counts one by one: it stops on the
  // bin that holds the last count needed.
  while (remaining > 0) {
    const double count = histogram->yval[i];
    if (count >= remaining) break;
    remaining -= count;
    if (i == 0) break;  // skipped negative voxels can leave fewer counts than asked for
    --i;
  }
  DestroyCurve(histogram);
  return i;
}

Image* LinearStretch(const Image* image, int f1, int f2, int g1, int g2) {
  Image* out = CreateImage(image->ncols, image->nrows);
  StretchValues(image->data, out->data, image->ncols * image->nrows, f1, f2, g1, g2);
  return out;
}

Scene* LinearStretch3(const Scene* scene, int f1, int f2, int g1, int g2) {
  Scene* out = CreateScene(scene->xsize, scene->ysize, scene->zsize);
  out->dx = scene->dx;
  out->dy = scene->dy;
  out->dz = scene->dz;
  StretchValues(scene->data, out->data, VoxelCount(scene), f1, f2, g1, g2);
  return out;
}

void LinearStretchValues(const int* in, int* out, int n, int f1, int f2, int g1, int g2) {
  StretchValues(in, out, n, f1, f2, g1, g2);
}
