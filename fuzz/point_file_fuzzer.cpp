// Fuzz target: the bytes of a point file, parsed with ParsePointFile. A file that parses holds as
// many lines as it announces, every coordinate finite and within the limit, and gives the same
// numbers again when written out at full precision and parsed back; the plane fitted through it
// has a unit normal and finite distances. A refused file has status 2 and one line naming the
// file and the line.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "marking/points/plane_fit.h"
#include "marking/points/point_file_read.h"
#include "fuzz/support/check.h"

namespace {

const char kName[] = "fuzz_msp.txt";

bool Usable(double c) {
  return std::isfinite(c) && std::fabs(c) <= kPointFileCoordinateLimit;
}

void CheckRefusal(const ReadStatus& status) {
  FUZZ_CHECK(status.exit_status == kPointFileRefused);
  const std::string prefix = std::string(kName) + ":";
  FUZZ_CHECK(status.message.rfind(prefix, 0) == 0);
  // "NAME:LINE: reason", the line a positive number.
  size_t i = prefix.size();
  FUZZ_CHECK(i < status.message.size() && status.message[i] >= '1' && status.message[i] <= '9');
  while (i < status.message.size() && status.message[i] >= '0' && status.message[i] <= '9') ++i;
  FUZZ_CHECK(status.message.compare(i, 2, ": ") == 0);
  FUZZ_CHECK(status.message.find('\n') == std::string::npos);
}

std::string FullPrecision(const std::vector<PointFileLine>& lines) {
  std::string text = std::to_string(lines.size()) + "\n";
  char buffer[256];
  for (const PointFileLine& l : lines) {
    std::snprintf(buffer, sizeof buffer, "%.17g %.17g %.17g \t %.17g %.17g %.17g\n", l.upper.x,
                  l.upper.y, l.upper.z, l.lower.x, l.lower.y, l.lower.z);
    text += buffer;
  }
  return text;
}

bool Same(const VoxelPoint& a, const VoxelPoint& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<PointFileLine> lines;
  const ReadStatus status = ParsePointFile(text, kName, &lines);
  if (!status.ok()) {
    CheckRefusal(status);
    FUZZ_CHECK(lines.empty());
    return 0;
  }
  FUZZ_CHECK(status.message.empty());
  const std::vector<VoxelPoint> points = PointFileEndPoints(lines);
  FUZZ_CHECK(points.size() == 2 * lines.size());
  for (const VoxelPoint& p : points) FUZZ_CHECK(Usable(p.x) && Usable(p.y) && Usable(p.z));

  std::vector<PointFileLine> again;
  FUZZ_CHECK(ParsePointFile(FullPrecision(lines), kName, &again).ok());
  FUZZ_CHECK(again.size() == lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    FUZZ_CHECK(Same(again[i].upper, lines[i].upper) && Same(again[i].lower, lines[i].lower));
  }

  const PlaneFit fit = FitPlane(points);
  if (fit.status == PlaneFitStatus::kFitted) {
    const double length = std::sqrt(fit.normal[0] * fit.normal[0] + fit.normal[1] * fit.normal[1] +
                                    fit.normal[2] * fit.normal[2]);
    FUZZ_CHECK(std::fabs(length - 1) < 1e-9);
    FUZZ_CHECK(std::isfinite(fit.offset) && std::isfinite(fit.rms_distance) &&
               std::isfinite(fit.max_distance));
    FUZZ_CHECK(fit.rms_distance <= fit.max_distance * (1 + 1e-12) + 1e-300);
  }
  return 0;
}
