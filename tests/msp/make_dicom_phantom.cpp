// make_dicom_phantom OUTDIR
//
// Writes the axial head phantom as a DICOM series, OUTDIR/phantom_dicom/ (one file a slice),
// placed obliquely in the patient (turned 12 degrees about the front-back axis and 8 about the
// vertical), centred near the scanner's origin, with its known marking beside the folder as
// OUTDIR/phantom_dicom_known_msp.txt. The turn puts the plane far from the scanner's own
// mid-sagittal plane, so a transform read in the wrong coordinates is far off.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "imagecore/scene.h"
#include "samples/dicom_writer.h"
#include "samples/phantom.h"
#include "samples/phantom_files.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// `v` turned by `degrees` about the axis `axis` (0, 1 or 2).
void Turn(double v[3], int axis, double degrees) {
  const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  const double va = v[a], vb = v[b];
  v[a] = c * va - s * vb;
  v[b] = s * va + c * vb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_dicom_phantom OUTDIR\n");
    return 1;
  }
  const std::string dir = argv[1];
  const float voxel[3] = {1.0f, 1.0f, 1.25f};
  Phantom head = MakeAxialPhantom(120, 136, 90, 3, voxel);

  DicomSampleSeries s;
  s.folder = dir + "/phantom_dicom";
  std::filesystem::create_directories(s.folder);
  s.columns = head.scene->xsize;
  s.rows = head.scene->ysize;
  s.slices = head.scene->zsize;
  s.pixel_spacing[0] = voxel[1];
  s.pixel_spacing[1] = voxel[0];
  s.slice_gap = voxel[2];
  double normal[3] = {0, 0, 1};
  for (double* v : {s.row_direction, s.column_direction, normal}) {
    Turn(v, 1, 12);
    Turn(v, 2, 8);
  }
  // The first voxel where the grid's centre lands on (5, -3, 2) mm.
  const double half[3] = {(s.columns - 1) * voxel[0] / 2, (s.rows - 1) * voxel[1] / 2,
                          (s.slices - 1) * voxel[2] / 2};
  const double centre[3] = {5, -3, 2};
  for (int i = 0; i < 3; ++i) {
    s.origin[i] = centre[i] - half[0] * s.row_direction[i] - half[1] * s.column_direction[i] -
                  half[2] * normal[i];
  }
  Scene* scene = head.scene;
  s.value = [scene](int c, int r, int k) { return Voxel(scene, c, r, k); };
  WriteDicomSampleSeries(s);
  const bool ok = WriteKnownMarking(dir + "/phantom_dicom_known_msp.txt", head.plane,
                                    AxialSliceAxes(), head.scene);
  DestroyScene(head.scene);
  if (!ok) {
    std::fprintf(stderr, "make_dicom_phantom: cannot write in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
