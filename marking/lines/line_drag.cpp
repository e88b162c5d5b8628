#include "marking/lines/line_drag.h"

#include <cmath>
#include <cstdlib>

namespace {

// Distance in screen pixels from a press to an end point, or -1 when beyond the grab radius. The
// end point is drawn at the pixel LineColumnAtRow gives its row.
double DistanceWithinGrab(double col, double row, double zoom, int x, int y) {
  const double dx = x - std::trunc(zoom * col + 0.5);
  const double dy = y - std::trunc(zoom * row);
  if (std::fabs(dx) > kGrabRadius || std::fabs(dy) > kGrabRadius) return -1.0;
  return std::hypot(dx, dy);
}

}  // namespace

GrabbedEnd GrabEndPoint(const SliceLine& line, double zoom, int x, int y) {
  const double upper = DistanceWithinGrab(line.upper_col, line.upper_row, zoom, x, y);
  const double lower = DistanceWithinGrab(line.lower_col, line.lower_row, zoom, x, y);
  if (upper < 0 && lower < 0) return GrabbedEnd::kNone;
  if (lower < 0) return GrabbedEnd::kUpper;
  if (upper < 0) return GrabbedEnd::kLower;
  return upper <= lower ? GrabbedEnd::kUpper : GrabbedEnd::kLower;
}

bool DragEndPoint(SliceLine* line, GrabbedEnd end, double zoom, int x, int ncols) {
  if (end == GrabbedEnd::kNone || ncols < 1) return false;
  double column = std::floor(x / zoom + 0.5);
  if (column < 0) column = 0;
  if (column > ncols - 1) column = ncols - 1;
  double* target = end == GrabbedEnd::kUpper ? &line->upper_col : &line->lower_col;
  if (*target == column) return false;
  *target = column;
  return true;
}
