#include "marking/window/fit_zoom.h"

#include <algorithm>
#include <cmath>

double FitZoom(int ncols, int nrows, int view_width, int view_height) {
  if (ncols <= 0 || nrows <= 0 || view_width <= 0 || view_height <= 0) return 1.0;
  // The picture is scaled with a 32-bit float factor, each size rounded half up from the double
  // product: step the factor down until the rounded sizes fit.
  float zoom = static_cast<float>(std::min(static_cast<double>(view_width) / ncols,
                                           static_cast<double>(view_height) / nrows));
  const auto fits = [&](float f) {
    return std::floor(ncols * static_cast<double>(f) + 0.5) <= view_width &&
           std::floor(nrows * static_cast<double>(f) + 0.5) <= view_height;
  };
  while (!fits(zoom)) zoom = std::nextafter(zoom, 0.0f);
  return zoom;
}
