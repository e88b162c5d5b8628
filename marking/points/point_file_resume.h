#pragma once
// Resuming a saved marking: the lines of a point file checked against the volume being opened and
// taken back into the marked slices' coordinates, through the inverse of the mapping the save
// used. A file that does not fit the volume is refused with what does not fit.
#include <string>
#include <vector>

#include "marking/points/point_file_read.h"
#include "marking/volume/slice_axes.h"
#include "marking/volume/slice_line.h"
#include "imagecore/read_status.h"

// Checks `lines` (parsed from the point file `name`) against a volume stored with the sizes
// `stored` and marked along `axes`, and on success replaces *out with one SliceLine per line, in
// the file's order. Every line must have:
//   - both points inside the volume (each coordinate within 0..size-1 of its axis);
//   - both points on one whole slice;
//   - its upper point on the slice's first row and its lower point on its last row.
// The file must hold 1 to kMaxMarkedSlices lines. A refusal returns kPointFileRefused with
// "NAME:LINE: what does not fit" (LINE as in the file, the count being line 1) and leaves *out
// empty.
ReadStatus PointFileToSliceLines(const std::vector<PointFileLine>& lines, const std::string& name,
                                 const SliceAxes& axes, StoredSize stored,
                                 std::vector<SliceLine>* out);

// ReadPointFile, then PointFileToSliceLines: the saved marking at `path` for the volume, or the
// first reason it cannot be shown.
ReadStatus ReadMarkingToResume(const std::string& path, const SliceAxes& axes, StoredSize stored,
                               std::vector<SliceLine>* out);

// The same for a volume that may be marked through any of `mappings` (at least one), the one
// it is marked through now first: the file read through the first mapping it fits, whose index
// goes to *fitting. A point file does not say which mapping wrote it, and only that one gives its
// lines back (the others cut the slices or run the rows along other axes). When none fits, the
// status is the refusal through the first mapping and *fitting is left as it was.
ReadStatus ReadMarkingToResume(const std::string& path, const std::vector<SliceAxes>& mappings,
                               StoredSize stored, std::vector<SliceLine>* out, size_t* fitting);

// The last step of the above for lines already parsed (from a point file's text kept elsewhere,
// named `name` in the messages).
ReadStatus FitMarkingToResume(const std::vector<PointFileLine>& lines, const std::string& name,
                              const std::vector<SliceAxes>& mappings, StoredSize stored,
                              std::vector<SliceLine>* out, size_t* fitting);
