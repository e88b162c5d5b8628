// Writes the files the dorvane-msp process tests run on into the folder given as the only
// argument: point files of known planes and broken ones, a pair list, one volume of
// 100 x 40 x 120 voxels of 1 x 1 x 2 mm stored as SCN, as Analyze 7.5 and as gzipped NIfTI with
// a scanner mapping, and a study of two raters' folders with that volume as sub-01.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imagecore/scene.h"
#include "imagecore/scn_file.h"
#include "samples/nifti_writer.h"
#include "tests/import/analyze_pair.h"

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), fp) == text.size();
  return std::fclose(fp) == 0 && ok;
}

// Lines from row 0 to row 99 on slices y 5, 15, 25 and 35, at column z = z0 + slope * x.
std::string PointFile(double z0, double slope) {
  std::string text = "4\n";
  char line[128];
  for (int y = 5; y < 40; y += 10) {
    std::snprintf(line, sizeof line, "%f %f %f \t %f %f %f\n", 0.0, double(y), z0, 99.0, double(y),
                  z0 + slope * 99);
    text += line;
  }
  return text;
}

constexpr int kSize[3] = {100, 40, 120};
constexpr float kVoxel[3] = {1, 1, 2};

bool WriteVolumes(const std::string& dir) {
  Scene* scene = CreateScene(kSize[0], kSize[1], kSize[2]);
  scene->dx = kVoxel[0];
  scene->dy = kVoxel[1];
  scene->dz = kVoxel[2];
  WriteScene(scene, (dir + "/volume.scn").c_str());
  scene->dz = 0;  // a header no millimetre figure can come from
  WriteScene(scene, (dir + "/flat_voxels.scn").c_str());
  DestroyScene(scene);

  AnalyzePair pair;
  pair.bitpix = 8;
  pair.datatype = 2;
  for (int i = 0; i < 3; ++i) {
    pair.dim[i + 1] = kSize[i];
    pair.pixdim[i] = kVoxel[i];
  }
  WriteAnalyzePair(dir, "volume", pair);

  // Scanner x = 20 - j, y = i - 30, z = 2 k - 100: turned a quarter about z and moved.
  NiftiFileContents contents;
  for (int i = 0; i < 3; ++i) {
    contents.size[i] = kSize[i];
    contents.voxel_size[i] = kVoxel[i];
  }
  contents.datatype = 2;  // unsigned 8-bit
  const std::vector<double> values(kSize[0] * kSize[1] * kSize[2], 0.0);
  contents.values = values.data();
  const double affine[3][4] = {{0, -1, 0, 20}, {1, 0, 0, -30}, {0, 0, 2, -100}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) contents.affine[r][c] = affine[r][c];
  }
  return WriteNiftiFile(dir + "/volume.nii.gz", contents);
}

// study/derivatives/dorvane-A marks sub-01 (as a_msp.txt) and sub-02, dorvane-B sub-01 (as
// c_msp.txt) and sub-03; sub-01's volume is the NIfTI one; dorvane-empty holds no point file.
bool WriteStudy(const std::string& dir) {
  namespace fs = std::filesystem;
  const std::string study = dir + "/study";
  const std::string raters = study + "/derivatives/dorvane-";
  std::error_code error;
  for (const std::string& folder :
       {study + "/sub-01/anat", raters + "A/sub-01/anat", raters + "A/sub-02/anat",
        raters + "B/sub-01/anat", raters + "B/sub-03/anat", raters + "empty"}) {
    fs::create_directories(folder, error);
  }
  fs::copy_file(dir + "/volume.nii.gz", study + "/sub-01/anat/sub-01_T1w.nii.gz",
                fs::copy_options::overwrite_existing, error);
  return !error &&
         WriteText(raters + "A/sub-01/anat/sub-01_T1w_msp.txt", PointFile(50, 0)) &&
         WriteText(raters + "A/sub-02/anat/sub-02_T1w_msp.txt", PointFile(50, 0)) &&
         WriteText(raters + "B/sub-01/anat/sub-01_T1w_msp.txt", PointFile(50, 0.1)) &&
         WriteText(raters + "B/sub-03/anat/sub-03_T1w_msp.txt", PointFile(50, 0));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_msp_samples FOLDER\n");
    return 1;
  }
  const std::string dir = argv[1];
  const bool ok =
      WriteText(dir + "/a_msp.txt", PointFile(50, 0)) &&
      WriteText(dir + "/b_msp.txt", PointFile(51, 0)) &&
      WriteText(dir + "/c_msp.txt", PointFile(50, 0.1)) &&
      WriteText(dir + "/line_msp.txt", "2\n0 5 50 \t 10 5 50\n20 5 50 \t 30 5 50\n") &&
      WriteText(dir + "/bad_msp.txt", "2\n0 5 50 \t 99 5 50\n0 15 50 \t 99 15\n") &&
      WriteText(
          dir + "/pairs.tsv",
          "# first\tsecond\tvolume\na_msp.txt\tb_msp.txt\na_msp.txt\tc_msp.txt\tvolume.hdr\n") &&
      WriteText(dir + "/bad_pairs.csv", "a_msp.txt,b_msp.txt\na_msp.txt\n") &&
      WriteText(dir + "/not_a_scene.scn", "SCAN 1 1 1\n") && WriteVolumes(dir) &&
      WriteStudy(dir);
  if (!ok) std::fprintf(stderr, "make_msp_samples: cannot write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
