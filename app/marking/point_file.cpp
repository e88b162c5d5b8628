/*
 * Turns the marked slice lines into voxel points of the volume and formats them as the point
 * file's text: a line with the count, then one line per slice holding its upper and lower point.
 * LineEndVoxels does the mapping for both MarkedVoxels and FormatPointFile, so the list and the
 * file always agree.
 */
#include "app/marking/point_file.h"

#include "app/marking/fixed_format.h"

void LineEndVoxels(const SliceLine& line, int orientation, MarkedVolumeSize size, VoxelPoint* upper,
                   VoxelPoint* lower) {
  const double y = line.slice;
  // Axial: the column is mirrored across z, the row becomes y, and the slice is flipped into z;
  // with zsize 50 and ysize 100, column 0 of slice 10 gives x 49 and z 89.
  if (orientation == kOrientationAxial) {
    const double zlast = static_cast<double>(size.zsize) - 1.0;
    const double axial_z = static_cast<double>(size.ysize) - y - 1.0;
    *upper = VoxelPoint{zlast - line.upper_col, line.upper_row, axial_z};
    *lower = VoxelPoint{zlast - line.lower_col, line.lower_row, axial_z};
  } else {
    *upper = VoxelPoint{line.upper_row, y, line.upper_col};
    *lower = VoxelPoint{line.lower_row, y, line.lower_col};
  }
}

std::vector<VoxelPoint> MarkedVoxels(const SliceLine* lines, int count, int orientation,
                                     MarkedVolumeSize size) {
  std::vector<VoxelPoint> points;
  // Two points per line; a zero or negative count reserves nothing and yields an empty list.
  points.reserve(count > 0 ? 2 * static_cast<size_t>(count) : 0);
  for (int i = 0; i < count; ++i) {
    VoxelPoint upper, lower;
    LineEndVoxels(lines[i], orientation, size, &upper, &lower);
    points.push_back(upper);
    points.push_back(lower);
  }
  return points;
}

std::string PointFileName(const std::string& volume_path) {
  const size_t slash = volume_path.rfind('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const size_t name_length = volume_path.size() - name_start;
  // Up to four characters of the file name are cut, e.g. "/d/head.hdr" gives "/d/head_msp.txt"; a
  // name shorter than four is cut whole, so "/d/a.b" gives "/d/_msp.txt".
  const size_t cut = name_length < 4 ? name_length : 4;
  return volume_path.substr(0, volume_path.size() - cut) + "_msp.txt";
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

std::string FormatPointFile(const SliceLine* lines, int count, int orientation,
                            MarkedVolumeSize size) {
  // E.g. two lines give "2", then two lines of "x y z \t x y z".
  std::string text = std::to_string(count) + "\n";
  for (int i = 0; i < count; ++i) {
    VoxelPoint upper, lower;
    LineEndVoxels(lines[i], orientation, size, &upper, &lower);
    AppendPoint(&text, upper);
    text.append(" \t ");
    AppendPoint(&text, lower);
    text.push_back('\n');
  }
  return text;
}
