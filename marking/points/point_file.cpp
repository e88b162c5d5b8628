#include "marking/points/point_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "import/volume_kind.h"
#include "marking/points/fixed_format.h"

void LineEndVoxels(const SliceLine& line, const SliceAxes& axes, StoredSize stored,
                   VoxelPoint* upper, VoxelPoint* lower) {
  double xyz[3];
  SliceToStored(axes, stored, line.upper_col, line.upper_row, line.slice, xyz);
  *upper = VoxelPoint{xyz[0], xyz[1], xyz[2]};
  SliceToStored(axes, stored, line.lower_col, line.lower_row, line.slice, xyz);
  *lower = VoxelPoint{xyz[0], xyz[1], xyz[2]};
}

namespace {

// The runs and the stored size of a volume marked in `orientation`: the marked volume's columns
// (zsize), rows (xsize) and slices (ysize) lie along the stored axes its runs name. (An axial volume
// of stored size X x Y x Z was re-sliced into Y x Z x X for marking.)
void OrientationRuns(Orientation orientation, MarkedVolumeSize size, SliceAxes* axes,
                     StoredSize* stored) {
  *axes = SliceAxesFor(orientation);
  stored->size[axes->column.axis] = size.zsize;
  stored->size[axes->row.axis] = size.xsize;
  stored->size[axes->slice.axis] = size.ysize;
}

}  // namespace

void LineEndVoxels(const SliceLine& line, Orientation orientation, MarkedVolumeSize size,
                   VoxelPoint* upper, VoxelPoint* lower) {
  SliceAxes axes;
  StoredSize stored;
  OrientationRuns(orientation, size, &axes, &stored);
  LineEndVoxels(line, axes, stored, upper, lower);
}

std::vector<VoxelPoint> MarkedVoxels(const SliceLine* lines, int count, const SliceAxes& axes,
                                     StoredSize stored) {
  std::vector<VoxelPoint> points;
  points.reserve(count > 0 ? 2 * static_cast<size_t>(count) : 0);
  for (int i = 0; i < count; ++i) {
    VoxelPoint upper, lower;
    LineEndVoxels(lines[i], axes, stored, &upper, &lower);
    points.push_back(upper);
    points.push_back(lower);
  }
  return points;
}

std::vector<VoxelPoint> MarkedVoxels(const SliceLine* lines, int count, Orientation orientation,
                                     MarkedVolumeSize size) {
  SliceAxes axes;
  StoredSize stored;
  OrientationRuns(orientation, size, &axes, &stored);
  return MarkedVoxels(lines, count, axes, stored);
}

namespace {

bool EndsWithIgnoringCase(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  }
  return true;
}

}  // namespace

std::string PointFileName(const std::string& volume_path) {
  for (const char* gzipped : {".nii.gz", ".hdr.gz", ".img.gz"}) {
    if (EndsWithIgnoringCase(volume_path, gzipped))
      return volume_path.substr(0, volume_path.size() - std::strlen(gzipped)) + "_msp.txt";
  }
  const size_t slash = volume_path.rfind('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const size_t name_length = volume_path.size() - name_start;
  const size_t cut = name_length < 4 ? name_length : 4;
  return volume_path.substr(0, volume_path.size() - cut) + "_msp.txt";
}

std::vector<std::string> VolumeNamesOfPointFile(const std::string& point_file) {
  static const std::string kSuffix = "_msp.txt";
  std::vector<std::string> names;
  if (point_file.size() < kSuffix.size() ||
      point_file.compare(point_file.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
    return names;
  const std::string stem = point_file.substr(0, point_file.size() - kSuffix.size());
  for (const VolumeKind kind : {VolumeKind::kNifti, VolumeKind::kAnalyze, VolumeKind::kScn}) {
    for (const std::string& ending : VolumeKindEndings(kind)) {
      const std::string name = stem + ending;
      // Asking the rule itself keeps the two directions from drifting apart.
      if (PointFileName(name) != point_file) continue;
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  // Last, the folder of a DICOM series that is the only one in it.
  if (!stem.empty() && stem.back() != '/' && DicomPointFileName(stem, "", "", false) == point_file)
    names.push_back(stem);
  return names;
}

std::string DicomPointFileName(const std::string& folder, const std::string& series_number,
                               const std::string& series_uid, bool several_series) {
  std::string stem = folder;
  while (stem.size() > 1 && stem.back() == '/') stem.pop_back();
  if (!several_series) return stem + "_msp.txt";
  // Only digits, signs and dots reach the name: both tags are numbers by their type, but a
  // damaged header must not put a slash into it.
  std::string tag;
  for (char ch : series_number.empty() ? series_uid : series_number)
    if ((ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == '.') tag.push_back(ch);
  return stem + "_s" + tag + "_msp.txt";
}

namespace {

void AppendPoint(std::string* out, const VoxelPoint& p) {
  AppendFixed(out, p.x, 6);
  out->push_back(' ');
  AppendFixed(out, p.y, 6);
  out->push_back(' ');
  AppendFixed(out, p.z, 6);
}

}  // namespace

std::string FormatPointFile(const SliceLine* lines, int count, Orientation orientation,
                            MarkedVolumeSize size) {
  SliceAxes axes;
  StoredSize stored;
  OrientationRuns(orientation, size, &axes, &stored);
  return FormatPointFile(lines, count, axes, stored);
}

std::string FormatPointFile(const SliceLine* lines, int count, const SliceAxes& axes,
                            StoredSize stored) {
  std::string text = std::to_string(count) + "\n";
  for (int i = 0; i < count; ++i) {
    VoxelPoint upper, lower;
    LineEndVoxels(lines[i], axes, stored, &upper, &lower);
    AppendPoint(&text, upper);
    text.append(" \t ");
    AppendPoint(&text, lower);
    text.push_back('\n');
  }
  return text;
}
