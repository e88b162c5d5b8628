#include "marking/volume/display_window.h"

#include <cstdint>

DisplayWindow ComputeDisplayWindow(int robust_max, int contrast, int brightness) {
  // 64-bit intermediates so that the products cannot overflow; C++ division already truncates
  // toward zero, which is the rounding the window is defined with.
  const int64_t m = robust_max;
  DisplayWindow window;
  window.f1 = static_cast<int>((1 + static_cast<int64_t>(contrast)) * m / 20);
  window.f2 = static_cast<int>((8 - static_cast<int64_t>(brightness)) * m / 10);
  return window;
}
