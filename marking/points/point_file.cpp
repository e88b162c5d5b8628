/*
 * Turns marked lines, each a column and row at both ends on one slice, into voxel coordinates of
 * the stored volume, and writes them as point-file text. The orientation forms first build the
 * slice axes and stored size through OrientationRuns, then defer to the axes forms. LineEndVoxels
 * is the one conversion that both MarkedVoxels and FormatPointFile use, so the points kept in
 * memory and the saved text agree.
 */
#include "marking/points/point_file.h"

#include "marking/points/fixed_format.h"

void LineEndVoxels(const SliceLine& line, const SliceAxes& axes, StoredSize stored,
                   VoxelPoint* upper, VoxelPoint* lower) {
  double xyz[3];
  // Both ends share line.slice and differ only in column and row; xyz is reused for the second
  // end.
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
  // stored->size is indexed by stored axis (0 is x, 1 y, 2 z), so each marked size lands under the
  // axis that its run names.
  stored->size[axes->column.axis] = size.zsize;
  stored->size[axes->row.axis] = size.xsize;
  stored->size[axes->slice.axis] = size.ysize;
}

}  // namespace

void LineEndVoxels(const SliceLine& line, Orientation orientation, MarkedVolumeSize size,
                   VoxelPoint* upper, VoxelPoint* lower) {
  SliceAxes axes;
  StoredSize stored;
  // This is exactly the axes form, with the orientation's runs and the stored size worked out from
  // the marked size.
  OrientationRuns(orientation, size, &axes, &stored);
  LineEndVoxels(line, axes, stored, upper, lower);
}

std::vector<VoxelPoint> MarkedVoxels(const SliceLine* lines, int count, const SliceAxes& axes,
                                     StoredSize stored) {
  std::vector<VoxelPoint> points;
  // Two points per line. The cast to size_t comes before doubling, so a large count cannot
  // overflow int. With count 0 or negative nothing is reserved, the loop does not run, and the
  // result is empty.
  points.reserve(count > 0 ? 2 * static_cast<size_t>(count) : 0);
  for (int i = 0; i < count; ++i) {
    VoxelPoint upper, lower;
    LineEndVoxels(lines[i], axes, stored, &upper, &lower);
    // Upper then lower, the order that PointFileEndPoints also gives for lines read back.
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

// Three coordinates with six decimals each, separated by single spaces. For example, 3 gives
// "3.000000".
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
  // The header line is the count as given. The reader expects exactly that many lines to follow,
  // and refuses a negative count.
  std::string text = std::to_string(count) + "\n";
  for (int i = 0; i < count; ++i) {
    VoxelPoint upper, lower;
    LineEndVoxels(lines[i], axes, stored, &upper, &lower);
    AppendPoint(&text, upper);
    // The space, tab, space separator still splits into six words, because the reader treats any
    // run of spaces and tabs as one break.
    text.append(" \t ");
    AppendPoint(&text, lower);
    text.push_back('\n');
  }
  return text;
}
