/*
 * Writes a phantom's scene and its known midline plane as files. WriteNiftiPhantom copies the
 * voxels into doubles and builds a diagonal affine from the voxel sizes and storage directions,
 * centred on the scanner origin, before handing it to the NIfTI writer. WriteKnownMarking places
 * the lines of the default marked range, moves each end point's column onto the plane, and writes
 * the resulting point file text.
 */
#include "samples/phantom_files.h"

#include <cstdio>
#include <vector>

#include "marking/lines/proposed_lines.h"
#include "marking/lines/slice_placement.h"
#include "marking/points/point_file.h"
#include "samples/nifti_writer.h"

bool WriteNiftiPhantom(const std::string& path, const Scene* s, StoredDirections directions) {
  std::vector<double> values(static_cast<size_t>(s->xsize) * s->ysize * s->zsize);
  for (size_t i = 0; i < values.size(); ++i) values[i] = s->data[i];
  NiftiFileContents contents;
  contents.size[0] = s->xsize;
  contents.size[1] = s->ysize;
  contents.size[2] = s->zsize;
  contents.values = values.data();
  const float voxel[3] = {s->dx, s->dy, s->dz};
  const double* direction = directions.along;
  const int size[3] = {s->xsize, s->ysize, s->zsize};
  for (int a = 0; a < 3; ++a) {
    contents.voxel_size[a] = voxel[a];
    for (int c = 0; c < 3; ++c) contents.affine[a][c] = a == c ? direction[a] * voxel[a] : 0.0;
    // The offset puts the volume's centre at 0 mm, e.g. size 96, voxel 1 mm, direction -1 gives
    // +47.5, so voxel 0 maps to 47.5 and voxel 95 to -47.5.
    contents.affine[a][3] = -direction[a] * voxel[a] * (size[a] - 1) / 2.0;
  }
  contents.qform_code = 1;
  contents.sform_code = 1;
  return WriteNiftiFile(path, contents);
}

bool WriteKnownMarking(const std::string& path, const MidlinePlane& p, const SliceAxes& axes,
                       const Scene* s) {
  const StoredSize stored{{s->xsize, s->ysize, s->zsize}};
  const MarkedRange range = DefaultMarkedRange(SliceCount(axes, stored));
  std::vector<SliceLine> lines(range.slices);
  PlaceInitialLines(lines.data(), range.slices, range.first_row, range.last_row,
                    SliceColumns(axes, stored), SliceRows(axes, stored));
  const double normal[3] = {p.a, p.b, p.c};
  for (SliceLine& line : lines) {
    // An end point for which the plane gives no column fails the whole write, before the file is
    // opened.
    if (!PlaneColumnAt(normal, p.d, axes, stored, line.upper_row, line.slice, &line.upper_col) ||
        !PlaneColumnAt(normal, p.d, axes, stored, line.lower_row, line.slice, &line.lower_col))
      return false;
  }
  const std::string text = FormatPointFile(lines.data(), range.slices, axes, stored);
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}
