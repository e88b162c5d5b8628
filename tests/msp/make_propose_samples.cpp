// Writes small head phantoms for the tests of dorvane-msp propose and of the workflow into the
// folder given as the only argument:
//   sagittal.scn            sagittal phantom, SCN
//   axial.hdr, axial.img    axial phantom, Analyze 7.5, 16 bits
//   head.nii.gz, head.nii   axial phantom, NIfTI-1 stored left, back, up, with voxels of
//                           1 x 1 x 1.25 mm
//   blank.scn               a volume of zeros: no head in it
//   float_axial.hdr, .img   the axial phantom as 32-bit floats between 0 and 1, Analyze 7.5
//   float_head.nii          the same floats as NIfTI-1 without an orientation
//   flat_voxels.scn,        the sagittal phantom with voxel sizes 0 1 1 and -1 1 1
//   negative_voxels.scn
// Small enough that each proposal takes a fraction of a second.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "imagecore/scn_file.h"
#include "samples/nifti_writer.h"
#include "samples/phantom.h"
#include "tests/import/analyze_pair.h"

namespace {

std::vector<double> Values(const Scene* s) {
  return std::vector<double>(s->data,
                             s->data + static_cast<size_t>(s->xsize) * s->ysize * s->zsize);
}

// The values divided by their largest, as a float volume of values between 0 and 1 holds them.
std::vector<double> Fractions(const Scene* s) {
  std::vector<double> values = Values(s);
  const double largest = *std::max_element(values.begin(), values.end());
  for (double& v : values) v /= largest;
  return values;
}

bool WriteAnalyze(const std::string& dir, const std::string& name, const Scene* s,
                  bool fractions) {
  AnalyzePair pair;
  pair.dim[1] = s->xsize;
  pair.dim[2] = s->ysize;
  pair.dim[3] = s->zsize;
  if (fractions) {
    pair.bitpix = 32;
    pair.datatype = 16;
  }
  pair.samples = fractions ? Fractions(s) : Values(s);
  return !WriteAnalyzePair(dir, name, pair).empty();
}

// The fractions as float NIfTI without an orientation, rows flipped as the Analyze pair stores
// them, so that both hold one head the same way up.
bool WriteFloatNifti(const std::string& path, const Scene* s) {
  const std::vector<double> stored = Fractions(s);
  std::vector<double> values(stored.size());
  const size_t columns = static_cast<size_t>(s->xsize);
  for (int z = 0; z < s->zsize; ++z) {
    for (int r = 0; r < s->ysize; ++r) {
      std::copy_n(stored.begin() + (static_cast<size_t>(z) * s->ysize + r) * columns, columns,
                  values.begin() + (static_cast<size_t>(z) * s->ysize + (s->ysize - 1 - r)) * columns);
    }
  }
  NiftiFileContents contents;
  contents.size[0] = s->xsize;
  contents.size[1] = s->ysize;
  contents.size[2] = s->zsize;
  contents.datatype = 16;
  contents.values = values.data();
  contents.sform_code = 0;
  return WriteNiftiFile(path, contents);
}

bool WriteNifti(const std::string& path, const Scene* s) {
  const std::vector<double> values = Values(s);
  NiftiFileContents contents;
  contents.size[0] = s->xsize;
  contents.size[1] = s->ysize;
  contents.size[2] = s->zsize;
  contents.values = values.data();
  const double voxel[3] = {1.0, 1.0, 1.25};
  const double direction[3] = {-1.0, -1.0, 1.0};  // left, back, up
  for (int a = 0; a < 3; ++a) {
    contents.voxel_size[a] = static_cast<float>(voxel[a]);
    contents.affine[a][a] = direction[a] * voxel[a];
    contents.affine[a][3] = 10.0 * (a + 1);
  }
  return WriteNiftiFile(path, contents);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_propose_samples FOLDER\n");
    return 1;
  }
  const std::string dir = argv[1];

  Phantom sagittal = MakeSagittalPhantom(48, 40, 44, 11);
  WriteScene(sagittal.scene, (dir + "/sagittal.scn").c_str());
  sagittal.scene->dx = 0;
  WriteScene(sagittal.scene, (dir + "/flat_voxels.scn").c_str());
  sagittal.scene->dx = -1;
  WriteScene(sagittal.scene, (dir + "/negative_voxels.scn").c_str());
  DestroyScene(sagittal.scene);

  Phantom axial = MakeAxialPhantom(44, 48, 32, 12);
  bool ok = WriteAnalyze(dir, "axial", axial.scene, false) &&
            WriteAnalyze(dir, "float_axial", axial.scene, true) &&
            WriteFloatNifti(dir + "/float_head.nii", axial.scene);
  ok = ok && WriteNifti(dir + "/head.nii.gz", axial.scene) &&
       WriteNifti(dir + "/head.nii", axial.scene);
  DestroyScene(axial.scene);

  Scene* blank = CreateScene(24, 20, 16);
  WriteScene(blank, (dir + "/blank.scn").c_str());
  DestroyScene(blank);

  if (!ok) {
    std::fprintf(stderr, "make_propose_samples: cannot write the samples in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
