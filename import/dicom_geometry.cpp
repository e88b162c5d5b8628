/*
 * Lays the slices of one series out as one regular voxel grid, or refuses the series with a
 * message naming the slice at fault. PlaceDicomSlices first runs CheckSlice on every slice against
 * the first one, then takes the normal as the cross product of the first slice's row and column
 * directions and sorts the slices by their distance along it. Several slices then face three
 * checks in turn: no two at one position, no tilt between the mean step and the normal, and
 * CheckEvenGaps for uneven or missing slices. The affine is built last from the directions,
 * spacings, mean step and first sorted position.
 */
#include "import/dicom_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "import/dicom_refusal.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Headers write positions and directions as decimal text of limited length, so equal values come
// back equal only within these tolerances.
constexpr double kDirectionTolerance = 1e-3;       // per component of a unit vector (~0.06 deg)
constexpr double kSpacingTolerance = 1e-3;         // relative, for pixel spacings
// Slices whose distances along the normal differ by less than this are taken to be at one
// position.
constexpr double kSamePositionMm = 1e-3;
constexpr double kTiltToleranceDegrees = 0.5;      // scanners tilt the gantry by whole degrees
constexpr double kGapRelativeTolerance = 0.01;     // of the smallest gap
constexpr double kGapAbsoluteToleranceMm = 0.005;


// Millimetres with two decimals and a point whatever the locale.
std::string Mm(double v) {
  // to_chars does not use the locale, so the decimal mark is always a point.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
  std::string s(text, result.ptr);
  // A small negative value such as -0.001 would print as "-0.00"; it is shown as "0.00" instead.
  return s == "-0.00" ? "0.00" : s;
}

std::string Point(const double p[3]) {
  return "(" + Mm(p[0]) + ", " + Mm(p[1]) + ", " + Mm(p[2]) + ")";
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool AllFinite(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// The two in-plane directions as unit vectors: false unless each is near unit length and they are
// near perpendicular.
bool UnitDirections(const double orientation[6], double row[3], double column[3]) {
  if (!AllFinite(orientation, 6)) return false;
  const double row_length = std::sqrt(Dot(orientation, orientation));
  const double column_length = std::sqrt(Dot(orientation + 3, orientation + 3));
  // A length within 0.01 of one is accepted and then scaled to one: a row of (0.995, 0, 0) becomes
  // (1, 0, 0).
  if (std::fabs(row_length - 1) > 0.01 || std::fabs(column_length - 1) > 0.01) return false;
  for (int i = 0; i < 3; ++i) {
    row[i] = orientation[i] / row_length;
    column[i] = orientation[i + 3] / column_length;
  }
  // The test runs on the scaled vectors; a dot product under 0.01 keeps the angle between them
  // within about 0.57 degrees of a right angle.
  return std::fabs(Dot(row, column)) < 0.01;
}

// Compares the raw header components, not the scaled ones, each within kDirectionTolerance.
bool SameOrientation(const double a[6], const double b[6]) {
  for (int i = 0; i < 6; ++i)
    if (std::fabs(a[i] - b[i]) > kDirectionTolerance) return false;
  return true;
}

bool SameSpacing(double a, double b) {
  // Relative to the larger spacing: 0.5 and 0.5004 differ by 0.0004, which is within 0.0005, so
  // they match.
  return std::fabs(a - b) <= kSpacingTolerance * std::max(a, b);
}

// The checks every slice passes alone and against the first one.
ReadStatus CheckSlice(const std::string& name, const DicomSlicePlacement& s,
                      const DicomSlicePlacement& first) {
  if (!s.has_position || !AllFinite(s.position, 3))
    return RefuseDicom(name + " has no usable Image Position (Patient) in " + s.label);
  double row[3], column[3];
  if (!s.has_orientation) return RefuseDicom(name + " has no Image Orientation (Patient) in " + s.label);
  if (!UnitDirections(s.orientation, row, column))
    return RefuseDicom(name + " has an Image Orientation (Patient) in " + s.label +
                  " whose directions are not perpendicular unit vectors");
  // Written as a negated conjunction so that a NaN spacing fails too, since every comparison with
  // NaN is false.
  if (!(s.pixel_spacing[0] > 0 && s.pixel_spacing[1] > 0 && AllFinite(s.pixel_spacing, 2)))
    return RefuseDicom(name + " has no usable Pixel Spacing in " + s.label);
  if (s.rows < 1 || s.columns < 1)
    return RefuseDicom(name + " has no image size in " + s.label);
  if (s.rows != first.rows || s.columns != first.columns)
    return RefuseDicom(name + " has slices of different sizes (" + s.label + " is " +
                  std::to_string(s.columns) + " x " + std::to_string(s.rows) + ", " + first.label +
                  " is " + std::to_string(first.columns) + " x " + std::to_string(first.rows) +
                  ")");
  if (!SameOrientation(s.orientation, first.orientation))
    return RefuseDicom(name + " has slices of different orientations (" + s.label + " and " +
                  first.label + ")");
  if (!SameSpacing(s.pixel_spacing[0], first.pixel_spacing[0]) ||
      !SameSpacing(s.pixel_spacing[1], first.pixel_spacing[1]))
    return RefuseDicom(name + " has slices of different pixel spacings (" + s.label + " and " +
                  first.label + ")");
  return ReadStatus::Ok();
}

// Refuses gaps that are not all the same; a gap near a multiple of the smallest one is a missing
// slice, named by where it should be.
ReadStatus CheckEvenGaps(const std::string& name, const std::vector<DicomSlicePlacement>& slices,
                         const std::vector<int>& sorted, const std::vector<double>& along,
                         const double normal[3]) {
  // The slices are sorted and at least kSamePositionMm apart, so every gap is positive and
  // `smallest` is a real gap.
  double smallest = INFINITY, largest = 0;
  for (size_t k = 1; k < sorted.size(); ++k) {
    const double gap = along[k] - along[k - 1];
    smallest = std::min(smallest, gap);
    largest = std::max(largest, gap);
  }
  // With a smallest gap of 2.5 mm the tolerance is 0.005 + 0.025 = 0.03 mm.
  const double tolerance = kGapAbsoluteToleranceMm + kGapRelativeTolerance * smallest;
  if (largest - smallest <= tolerance) return ReadStatus::Ok();
  for (size_t k = 1; k < sorted.size(); ++k) {
    const double gap = along[k] - along[k - 1];
    // Only the first gap out of tolerance is reported.
    if (gap - smallest <= tolerance) continue;
    const double steps = gap / smallest;
    const DicomSlicePlacement& before = slices[sorted[k - 1]];
    const DicomSlicePlacement& after = slices[sorted[k]];
    // Gaps 2.5, 2.5, 5.0: steps is 2.0, a whole number, so one missing slice is reported 2.5 mm
    // past `before`. A 3.75 mm gap gives 1.5 steps, 1.25 mm off, so it is reported as uneven.
    if (std::fabs(steps - std::round(steps)) * smallest <= tolerance) {
      double missing[3];
      for (int i = 0; i < 3; ++i) missing[i] = before.position[i] + smallest * normal[i];
      return RefuseDicom(name + " is missing a slice at " + Point(missing) + " mm, between " +
                    before.label + " and " + after.label);
    }
    return RefuseDicom(name + " has unevenly spaced slices (" + Mm(gap) + " mm between " +
                  before.label + " and " + after.label + ", " + Mm(smallest) + " mm elsewhere)");
  }
  return ReadStatus::Ok();
}

}  // namespace

ReadStatus PlaceDicomSlices(const std::string& name, const std::vector<DicomSlicePlacement>& slices,
                            DicomGrid* grid) {
  if (slices.empty()) return RefuseDicom(name + " has no image slices");
  const DicomSlicePlacement& first = slices[0];
  // The first slice is checked against itself before any other is compared with it, so its own
  // position, orientation, spacing and size are known to be sound.
  for (const DicomSlicePlacement& s : slices) {
    const ReadStatus status = CheckSlice(name, s, first);
    if (!status.ok()) return status;
  }
  double row[3], column[3];
  // The result is not tested because CheckSlice has already passed the first slice's orientation.
  UnitDirections(first.orientation, row, column);
  double normal[3] = {row[1] * column[2] - row[2] * column[1],
                      row[2] * column[0] - row[0] * column[2],
                      row[0] * column[1] - row[1] * column[0]};
  const double normal_length = std::sqrt(Dot(normal, normal));
  for (double& v : normal) v /= normal_length;

  const int n = static_cast<int>(slices.size());
  std::vector<int> sorted(n);
  std::iota(sorted.begin(), sorted.end(), 0);
  // Stable, so that a tie keeps the caller's order and the message names the same two slices.
  std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
    return Dot(slices[a].position, normal) < Dot(slices[b].position, normal);
  });
  std::vector<double> along(n);
  for (int k = 0; k < n; ++k) along[k] = Dot(slices[sorted[k]].position, normal);
  for (int k = 1; k < n; ++k) {
    // `along` is ascending, so a difference under kSamePositionMm means the two slices coincide.
    if (along[k] - along[k - 1] < kSamePositionMm)
      return RefuseDicom(name + " has two slices at one position (" + slices[sorted[k - 1]].label +
                    " and " + slices[sorted[k]].label +
                    "), as a series of several echoes or time points has");
  }

  double step[3] = {normal[0], normal[1], normal[2]};
  // A single slice has no neighbour to measure against; its thickness is used, or 1 mm when the
  // header gives none.
  double slice_spacing = first.slice_thickness > 0 ? first.slice_thickness : 1.0;
  if (n > 1) {
    const double* p0 = slices[sorted[0]].position;
    const double* p1 = slices[sorted[n - 1]].position;
    // The mean step from the first to the last sorted slice: five slices from z = 0 to z = 10 give
    // 2.5 mm per slice.
    for (int i = 0; i < 3; ++i) step[i] = (p1[i] - p0[i]) / (n - 1);
    const double step_length = std::sqrt(Dot(step, step));
    // The angle between the mean step and the normal. std::min keeps rounding above 1 from making
    // acos return NaN. A shift of 0.05 mm sideways per 2.5 mm step gives about 1.15 degrees, which
    // is refused.
    const double tilt =
        std::acos(std::min(1.0, Dot(step, normal) / step_length)) * 180.0 / kPi;
    if (tilt > kTiltToleranceDegrees)
      return RefuseDicom(name + " is gantry-tilted (its slices are shifted by " + Mm(tilt) +
                    " degrees against their normal), which cannot be marked");
    // Runs only after the tilt check, so uneven gaps are measured on a series known to be
    // straight.
    ReadStatus status = CheckEvenGaps(name, slices, sorted, along, normal);
    if (!status.ok()) return status;
    // The step's length, so a sideways shift within the tilt tolerance is counted in the slice
    // spacing.
    slice_spacing = step_length;
  } else {
    for (double& v : step) v *= slice_spacing;
  }

  DicomGrid result;
  result.sorted = sorted;
  result.columns = first.columns;
  result.rows = first.rows;
  // pixel_spacing[0] is the distance between rows, so the size along the column index is
  // pixel_spacing[1].
  result.voxel_size[0] = first.pixel_spacing[1];
  result.voxel_size[1] = first.pixel_spacing[0];
  result.voxel_size[2] = slice_spacing;
  const double* origin = slices[sorted[0]].position;
  for (int i = 0; i < 3; ++i) {
    // Moving one column goes along the row direction, and moving one row goes down the column
    // direction.
    result.to_lps[i][0] = row[i] * result.voxel_size[0];
    result.to_lps[i][1] = column[i] * result.voxel_size[1];
    result.to_lps[i][2] = step[i];
    result.to_lps[i][3] = origin[i];
  }
  result.to_lps[3][3] = 1;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) result.to_ras[r][c] = (r < 2 ? -1 : 1) * result.to_lps[r][c];
  *grid = result;
  return ReadStatus::Ok();
}
