/*
 * Turns both end points of every marked line into points, fits one plane through them, and solves
 * that plane for the column at the active line's two rows.
 */
#include "marking/lines/fitted_plane_line.h"

#include <cmath>
#include <vector>

#include "marking/points/plane_fit.h"

bool FittedPlaneLine(const SliceLine* lines, int count, int active, SliceLine* out) {
  if (active < 0 || active >= count) return false;
  std::vector<VoxelPoint> points;  // (col, row, slice)
  points.reserve(2 * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    points.push_back(VoxelPoint{lines[i].upper_col, lines[i].upper_row, double(lines[i].slice)});
    points.push_back(VoxelPoint{lines[i].lower_col, lines[i].lower_row, double(lines[i].slice)});
  }
  const PlaneFit fit = FitPlane(points);
  if (fit.status != PlaneFitStatus::kFitted) return false;
  const double* n = fit.normal;
  // n . (col, row, slice) = offset, solved for the column.
  if (std::fabs(n[0]) < 1e-9) return false;
  const SliceLine& on = lines[active];
  // Example: normal (2, 0, 0) with offset 10 gives column 5 at every row; a row or slice term in
  // the normal tilts the line.
  auto column_at = [&](double row) { return (fit.offset - n[1] * row - n[2] * on.slice) / n[0]; };
  *out = SliceLine{column_at(on.upper_row), on.upper_row, column_at(on.lower_row), on.lower_row,
                   on.slice};
  return true;
}
