// Writes the sample volumes: make_phantoms OUTDIR
//   OUTDIR/phantom_sagittal.scn            sagittal SCN volume
//   OUTDIR/phantom_axial.hdr, .img         axial Analyze 7.5 pair, 16-bit little-endian
//   OUTDIR/phantom_head.nii.gz             axial NIfTI-1 volume, 16-bit, stored left, back, up
//   OUTDIR/phantom_*_plane.txt             the midline plane "a b c d" (a*x + b*y + c*z = d) in the
//                                          voxel coordinates the point file uses
//   OUTDIR/phantom_*_known_msp.txt         that plane as a point file, marked exactly on it
// The sample study of phantoms is written by make_sample_study.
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
#include "samples/phantom.h"
#include "samples/phantom_files.h"

namespace {

constexpr int kDatatypeSignedShort = 4;

bool WritePlane(const std::string& path, const MidlinePlane& p) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  std::fprintf(f, "%.9f %.9f %.9f %.9f\n", p.a, p.b, p.c, p.d);
  return std::fclose(f) == 0;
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
  ok = ok && WriteNiftiPhantom(dir + "/phantom_head.nii.gz", head.scene, kStoredLeftBackUp);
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
