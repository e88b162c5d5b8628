// Writes the sample volumes: make_phantoms OUTDIR
//   OUTDIR/phantom_sagittal.scn            sagittal SCN volume
//   OUTDIR/phantom_axial.hdr, .img         axial Analyze 7.5 pair, 16-bit little-endian
//   OUTDIR/phantom_head.nii.gz             axial NIfTI-1 volume, 16-bit, stored left, back, up
//   OUTDIR/phantom_*_plane.txt             the midline plane "a b c d" (a*x + b*y + c*z = d) in the
//                                          voxel coordinates the point file uses
//   OUTDIR/phantom_*_known_msp.txt         that plane as a point file, marked exactly on it
#include <cstdio>
#include <string>
#include <vector>

#include "imagecore/scn_file.h"
#include "import/analyze.h"
#include "import/analyze_header_layout.h"
#include "import/fio.h"
#include "marking/lines/proposed_lines.h"
#include "marking/lines/slice_placement.h"
#include "marking/points/point_file.h"
#include "samples/nifti_writer.h"
#include "samples/phantom.h"

namespace {

constexpr int kDatatypeSignedShort = 4;

bool WritePlane(const std::string& path, const MidlinePlane& p) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  std::fprintf(f, "%.9f %.9f %.9f %.9f\n", p.a, p.b, p.c, p.d);
  return std::fclose(f) == 0;
}

// The known plane as a point file, marked as the window marks a volume cut along `axes`: the range
// dialog's first range, every end point exactly on the plane (its column not rounded), so that
// dorvane-msp compare measures any other marking against the truth.
bool WriteKnownMarking(const std::string& path, const MidlinePlane& p, const SliceAxes& axes,
                       const Scene* s) {
  const StoredSize stored{{s->xsize, s->ysize, s->zsize}};
  const MarkedRange range = DefaultMarkedRange(SliceCount(axes, stored));
  std::vector<SliceLine> lines(range.slices);
  PlaceInitialLines(lines.data(), range.slices, range.first_row, range.last_row,
                    SliceColumns(axes, stored), SliceRows(axes, stored));
  const double normal[3] = {p.a, p.b, p.c};
  for (SliceLine& line : lines) {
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

bool WritePhantomHeader(const std::string& path, const Scene* s) {
  const AnalyzeHeader header{kAnalyzeHeaderBytes, 16, {3, s->xsize, s->ysize, s->zsize, 1},
                             {s->dx, s->dy, s->dz}, 0, kDatatypeSignedShort};
  return WriteAnalyzeHeader(path.c_str(), header);
}

// The import turns rows upside down within each slice, so they are stored flipped here to read
// back as the phantom.
bool WriteAnalyzeImage(const std::string& path, Scene* s) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = true;
  for (int z = 0; z < s->zsize && ok; ++z)
    for (int y = s->ysize - 1; y >= 0 && ok; --y)
      for (int x = 0; x < s->xsize && ok; ++x) ok = fio_write_16(f, 0, Voxel(s, x, y, z)) == 0;
  return std::fclose(f) == 0 && ok;
}

// The phantom as stored: x towards the patient's left, y towards the back, z upwards (as the
// Analyze sample reads back), centred on the scanner's origin.
bool WriteNiftiPhantom(const std::string& path, const Scene* s) {
  std::vector<double> values(static_cast<size_t>(s->xsize) * s->ysize * s->zsize);
  for (size_t i = 0; i < values.size(); ++i) values[i] = s->data[i];
  NiftiFileContents contents;
  contents.size[0] = s->xsize;
  contents.size[1] = s->ysize;
  contents.size[2] = s->zsize;
  contents.values = values.data();
  const float voxel[3] = {s->dx, s->dy, s->dz};
  const double direction[3] = {-1.0, -1.0, 1.0};
  const int size[3] = {s->xsize, s->ysize, s->zsize};
  for (int a = 0; a < 3; ++a) {
    contents.voxel_size[a] = voxel[a];
    for (int c = 0; c < 3; ++c) contents.affine[a][c] = a == c ? direction[a] * voxel[a] : 0.0;
    contents.affine[a][3] = -direction[a] * voxel[a] * (size[a] - 1) / 2.0;
  }
  contents.qform_code = 1;
  contents.sform_code = 1;
  return WriteNiftiFile(path, contents);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_phantoms OUTDIR\n");
    return 1;
  }
  const std::string dir = argv[1];

  Phantom sagittal = MakeSagittalPhantom(128, 128, 96, 1);
  WriteScene(sagittal.scene, (dir + "/phantom_sagittal.scn").c_str());
  bool ok = WritePlane(dir + "/phantom_sagittal_plane.txt", sagittal.plane);
  ok = ok && WriteKnownMarking(dir + "/phantom_sagittal_known_msp.txt", sagittal.plane,
                               SagittalSliceAxes(), sagittal.scene);
  DestroyScene(sagittal.scene);

  const float axial_voxel[3] = {0.9375f, 0.9375f, 1.5f};
  Phantom axial = MakeAxialPhantom(112, 128, 80, 2, axial_voxel);
  ok = ok && WritePhantomHeader(dir + "/phantom_axial.hdr", axial.scene);
  ok = ok && WriteAnalyzeImage(dir + "/phantom_axial.img", axial.scene);
  ok = ok && WritePlane(dir + "/phantom_axial_plane.txt", axial.plane);
  ok = ok && WriteKnownMarking(dir + "/phantom_axial_known_msp.txt", axial.plane, AxialSliceAxes(),
                               axial.scene);
  DestroyScene(axial.scene);

  const float head_voxel[3] = {1.0f, 1.0f, 1.25f};
  Phantom head = MakeAxialPhantom(120, 136, 90, 3, head_voxel);
  ok = ok && WriteNiftiPhantom(dir + "/phantom_head.nii.gz", head.scene);
  ok = ok && WritePlane(dir + "/phantom_head_plane.txt", head.plane);
  // Stored left, back, up: its header's axes are the axial choice's.
  ok = ok && WriteKnownMarking(dir + "/phantom_head_known_msp.txt", head.plane, AxialSliceAxes(),
                               head.scene);
  DestroyScene(head.scene);

  if (!ok) {
    std::fprintf(stderr, "make_phantoms: cannot write the samples in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
