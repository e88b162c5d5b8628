/*
 * Formats fitted planes and plane comparisons as readable text blocks or as CSV lines, every
 * number going through FixedForDisplay with a fixed count of decimals. Each CSV header lists its
 * columns in the order its line writer emits them. A fit line gives the file, the point count and
 * six figures per space, with six empty fields where millimetre or scanner figures are absent, so
 * the column count stays fixed. CsvField quotes paths that would otherwise split a line.
 */
#include "msp/report_format.h"

#include "marking/points/fixed_format.h"

namespace {

// Normals get six decimals, offsets and distances four, and every CSV number six.
constexpr int kNormalDecimals = 6;
constexpr int kDistanceDecimals = 4;
constexpr int kCsvDecimals = 6;

std::string PlaneText(const PlaneFit& fit, const char* unit) {
  return PlaneFiguresText(fit.normal, fit.offset) + ", RMS " +
         FixedForDisplay(fit.rms_distance, kDistanceDecimals) + ", max " +
         FixedForDisplay(fit.max_distance, kDistanceDecimals) + " " + unit + "\n";
}

// The six figures of a fit as CSV fields (each preceded by a comma), or six empty fields.
std::string PlaneCsv(const PlaneFit& fit, bool present) {
  // Six commas keep the line's column count equal to the header's when a space is absent.
  if (!present) return ",,,,,,";
  std::string out;
  for (const double value : {fit.normal[0], fit.normal[1], fit.normal[2], fit.offset,
                             fit.rms_distance, fit.max_distance}) {
    out += "," + CsvNumber(value);
  }
  return out;
}

}  // namespace

std::string PlaneFiguresText(const double normal[3], double offset) {
  return "normal (" + FixedForDisplay(normal[0], kNormalDecimals) + ", " +
         FixedForDisplay(normal[1], kNormalDecimals) + ", " +
         FixedForDisplay(normal[2], kNormalDecimals) + "), offset " +
         FixedForDisplay(offset, kDistanceDecimals);
}

std::string CsvNumber(double value) {
  return FixedForDisplay(value, kCsvDecimals);
}

std::string CsvField(const std::string& text) {
  // Only a comma, a quote, CR or LF forces quoting: a,b becomes "a,b" and say "x" becomes "say
  // ""x""", each inner quote doubled.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string FitReportText(const std::string& path, const MarkingPlanes& planes) {
  // The point count is the number of voxel points the planes were fitted through.
  std::string out = path + ": " + std::to_string(planes.voxels.size()) + " points\n";
  out += "  voxels:      " + PlaneText(planes.in_voxels, "voxels");
  if (planes.has_millimetres) out += "  millimetres: " + PlaneText(planes.in_millimetres, "mm");
  if (planes.has_scanner) out += "  scanner:     " + PlaneText(planes.in_scanner, "mm");
  return out;
}

std::string FitCsvHeader() {
  std::string header = "file,points";
  // Eighteen plane columns, nx to max for voxel, mm and scanner in turn, matching the three
  // PlaneCsv calls in FitCsvLine.
  for (const char* space : {"voxel", "mm", "scanner"}) {
    for (const char* figure : {"nx", "ny", "nz", "offset", "rms", "max"}) {
      header += std::string(",") + space + "_" + figure;
    }
  }
  return header + "\n";
}

std::string FitCsvLine(const std::string& path, const MarkingPlanes& planes) {
  return CsvField(path) + "," + std::to_string(planes.voxels.size()) +
         PlaneCsv(planes.in_voxels, true) +
         PlaneCsv(planes.in_millimetres, planes.has_millimetres) +
         PlaneCsv(planes.in_scanner, planes.has_scanner) + "\n";
}

std::string ComparisonReportText(const std::string& a, const std::string& b,
                                 const MarkingComparison& c) {
  // One unit for every distance in the block, since the comparison was made either in millimetres
  // or in voxels.
  const std::string unit = c.in_millimetres ? " mm" : " voxels";
  std::string out = a + " and " + b + ":\n";
  out += "  angle between the planes: " + FixedForDisplay(c.angle_degrees, kDistanceDecimals) +
         " degrees\n";
  out += std::string("  distance between the planes across the ") +
         (c.in_millimetres ? "volume" : "points' extent") + ": ";
  // When the distance between the planes was not measured, the text gives the reason instead of
  // numbers.
  if (c.planes.measured) {
    out += "mean " + FixedForDisplay(c.planes.mean, kDistanceDecimals) + ", largest " +
           FixedForDisplay(c.planes.largest, kDistanceDecimals) + unit + "\n";
  } else {
    out += "not measured (a plane runs along the axis the other crosses)\n";
  }
  out += "  mean distance of the points from the other plane: first " +
         FixedForDisplay(c.a_points_from_b, kDistanceDecimals) + ", second " +
         FixedForDisplay(c.b_points_from_a, kDistanceDecimals) + unit + "\n";
  return out;
}

std::string ComparisonCsvHeader() {
  return "first,second,unit,angle_degrees,planes_mean_distance,planes_largest_distance,"
         "first_points_from_second_plane,second_points_from_first_plane\n";
}

std::string ComparisonCsvLine(const std::string& a, const std::string& b,
                              const MarkingComparison& c) {
  // The unit column says mm or voxel per row, so one CSV can hold rows measured in different
  // units.
  std::string out = CsvField(a) + "," + CsvField(b) + (c.in_millimetres ? ",mm," : ",voxel,") +
                    CsvNumber(c.angle_degrees) + ",";
  if (c.planes.measured) {
    out += CsvNumber(c.planes.mean) + "," + CsvNumber(c.planes.largest);
  } else {
    // An unmeasured distance leaves both its fields empty: with the comma already after the angle
    // and the one before the point figures, the line reads "angle,,,first,second".
    out += ",";
  }
  return out + "," + CsvNumber(c.a_points_from_b) + "," + CsvNumber(c.b_points_from_a) + "\n";
}
