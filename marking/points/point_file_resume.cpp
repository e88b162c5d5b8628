#include "marking/points/point_file_resume.h"

#include <cmath>

#include "marking/points/fixed_format.h"

namespace {

std::string Number(double v) {
  std::string text;
  // Whole values print without decimals and others with six. For example, 12 gives "12" and 12.5
  // gives "12.500000".
  AppendFixed(&text, v, v == std::floor(v) ? 0 : 6);
  return text;
}

std::string PointText(const VoxelPoint& p) {
  return "(" + Number(p.x) + ", " + Number(p.y) + ", " + Number(p.z) + ")";
}

std::string AxisName(int axis) {
  // Axis 0, 1 or 2 gives "x", "y" or "z".
  return std::string(1, static_cast<char>('x' + axis));
}

bool InsideVolume(const VoxelPoint& p, StoredSize stored) {
  const double xyz[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 3; ++i)
    if (!(xyz[i] >= 0.0 && xyz[i] <= stored.size[i] - 1)) return false;
  return true;
}

class LineChecker {
 public:
  LineChecker(const std::string& name, const SliceAxes& axes, StoredSize stored)
      : name_(name), axes_(axes), stored_(stored) {}

  // Checks the line at `file_line` and fills *out from it. Messages name the stored axes, as the
  // file does.
  ReadStatus Check(const PointFileLine& line, int file_line, SliceLine* out) const {
    const double upper_xyz[3] = {line.upper.x, line.upper.y, line.upper.z};
    const double lower_xyz[3] = {line.lower.x, line.lower.y, line.lower.z};
    const int slice_axis = axes_.slice.axis, row_axis = axes_.row.axis;
    const std::string slice_name = AxisName(slice_axis), row_name = AxisName(row_axis);

    // The slice first: a slice outside the volume is the likeliest sign of a file for another
    // volume.
    const int slice_last = stored_.size[slice_axis] - 1;
    // Both ends are tested against 0..slice_last. The negated form refuses NaN as well.
    for (double v : {upper_xyz[slice_axis], lower_xyz[slice_axis]}) {
      if (!(v >= 0.0 && v <= slice_last)) {
        return Refuse(file_line, slice_name + " " + Number(v) + " lies outside the volume (" +
                                     slice_name + " 0.." + std::to_string(slice_last) + ")");
      }
    }
    // Exact equality is needed: a file written by FormatPointFile gives both ends the same slice.
    if (upper_xyz[slice_axis] != lower_xyz[slice_axis]) {
      return Refuse(file_line, "the two points lie on different slices (" + slice_name + " " +
                                   Number(upper_xyz[slice_axis]) + " and " +
                                   Number(lower_xyz[slice_axis]) + ")");
    }
    // A fractional slice such as 12.5 is refused here; otherwise the int cast when building the
    // SliceLine would drop the fraction.
    if (upper_xyz[slice_axis] != std::floor(upper_xyz[slice_axis])) {
      return Refuse(file_line,
                    slice_name + " " + Number(upper_xyz[slice_axis]) + " is not a whole slice");
    }
    // The full box check comes after the slice checks, so a slice problem gets the more specific
    // message.
    for (const VoxelPoint* p : {&line.upper, &line.lower}) {
      if (!InsideVolume(*p, stored_)) {
        return Refuse(file_line, std::string(p == &line.upper ? "the upper" : "the lower") +
                                     " point " + PointText(*p) + " lies outside the volume of " +
                                     std::to_string(stored_.size[0]) + " x " +
                                     std::to_string(stored_.size[1]) + " x " +
                                     std::to_string(stored_.size[2]) + " voxels");
      }
    }
    // Where the slice's first and last rows lie along the stored row axis.
    const int nrows = SliceRows(axes_, stored_);
    // Computed at column 0 and slice 0; only the row-axis coordinate of each result is compared
    // below.
    double first_row[3], last_row[3];
    SliceToStored(axes_, stored_, 0, 0, 0, first_row);
    SliceToStored(axes_, stored_, 0, nrows - 1, 0, last_row);
    // Exact comparison: the upper end must sit on the slice's first row along the row axis.
    if (upper_xyz[row_axis] != first_row[row_axis]) {
      return Refuse(file_line, "the upper point's " + row_name + " " + Number(upper_xyz[row_axis]) +
                                   " is not the first row (" + row_name + " " +
                                   Number(first_row[row_axis]) + ")");
    }
    // Likewise, the lower end must sit on the slice's last row (row nrows - 1).
    if (lower_xyz[row_axis] != last_row[row_axis]) {
      return Refuse(file_line, "the lower point's " + row_name + " " + Number(lower_xyz[row_axis]) +
                                   " is not the last row (" + row_name + " " +
                                   Number(last_row[row_axis]) + ")");
    }
    double upper[3], lower[3];  // col, row, slice
    // Converts each end back to column, row and slice through the same axes and size.
    StoredToSlice(axes_, stored_, upper_xyz, &upper[0], &upper[1], &upper[2]);
    StoredToSlice(axes_, stored_, lower_xyz, &lower[0], &lower[1], &lower[2]);
    *out = SliceLine{upper[0], upper[1], lower[0], lower[1], static_cast<int>(upper[2])};
    return ReadStatus::Ok();
  }

  ReadStatus Refuse(int file_line, const std::string& reason) const {
    return ReadStatus::Failed(kPointFileRefused,
                              name_ + ":" + std::to_string(file_line) + ": " + reason);
  }

 private:
  const std::string& name_;
  SliceAxes axes_;
  StoredSize stored_;
};

}  // namespace

ReadStatus PointFileToSliceLines(const std::vector<PointFileLine>& lines, const std::string& name,
                                 const SliceAxes& axes, StoredSize stored,
                                 std::vector<SliceLine>* out) {
  // Cleared first, so every refusal leaves *out empty.
  out->clear();
  const LineChecker checker(name, axes, stored);
  if (lines.empty()) return checker.Refuse(1, "the file holds no lines to show");
  // Compared as size_t, so a count above the int range is still caught before the loop casts
  // indexes to int.
  if (lines.size() > static_cast<size_t>(kMaxMarkedSlices)) {
    return checker.Refuse(1, "the file holds " + std::to_string(lines.size()) +
                                 " lines, more than the " + std::to_string(kMaxMarkedSlices) +
                                 " slices that can be marked");
  }
  // Lines are built aside and moved in only when all of them pass, so *out never holds a partial
  // result.
  std::vector<SliceLine> result(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const ReadStatus status = checker.Check(lines[i], static_cast<int>(i) + 2, &result[i]);
    if (!status.ok()) return status;
  }
  *out = std::move(result);
  return ReadStatus::Ok();
}

ReadStatus ReadMarkingToResume(const std::string& path, const SliceAxes& axes, StoredSize stored,
                               std::vector<SliceLine>* out) {
  // The single-mapping form discards the index.
  size_t fitting = 0;
  return ReadMarkingToResume(path, std::vector<SliceAxes>{axes}, stored, out, &fitting);
}

ReadStatus ReadMarkingToResume(const std::string& path, const std::vector<SliceAxes>& mappings,
                               StoredSize stored, std::vector<SliceLine>* out, size_t* fitting) {
  out->clear();
  std::vector<PointFileLine> lines;
  const ReadStatus status = ReadPointFile(path, &lines);
  if (!status.ok()) return status;
  return FitMarkingToResume(lines, path, mappings, stored, out, fitting);
}

ReadStatus FitMarkingToResume(const std::vector<PointFileLine>& lines, const std::string& name,
                              const std::vector<SliceAxes>& mappings, StoredSize stored,
                              std::vector<SliceLine>* out, size_t* fitting) {
  out->clear();
  // Stays ok only if mappings is empty; then the result is ok, *out is empty and *fitting is
  // unchanged.
  ReadStatus first_refusal = ReadStatus::Ok();
  for (size_t i = 0; i < mappings.size(); ++i) {
    // Each attempt clears *out first, so a failed attempt leaves nothing behind for the next one.
    const ReadStatus fit = PointFileToSliceLines(lines, name, mappings[i], stored, out);
    if (fit.ok()) {
      *fitting = i;
      return fit;
    }
    // Only the refusal through mapping 0, the one the volume is marked through now, is kept for
    // reporting.
    if (i == 0) first_refusal = fit;
  }
  return first_refusal;
}
