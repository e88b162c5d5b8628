// One head stored in several orientations: marked the same way on screen, every copy gives a point
// file whose voxels map, through that copy's own affine, to the same scanner points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "marking/points/point_file.h"
#include "marking/volume/slice_axes.h"
#include "import/nifti_volume.h"
#include "samples/nifti_writer.h"
#include "samples/phantom.h"
#include "tests/import/analyze_pair.h"

namespace {

// The head in scanner order: index i grows to the right, j to the front, k upwards.
constexpr int kSize[3] = {28, 34, 24};
constexpr double kVoxelMm[3] = {1.0, 1.25, 1.5};
constexpr double kOriginMm[3] = {-14.0, -20.0, 10.0};

struct StoredCopy {
  const char* order;  // where stored x, y, z point: "LAS" is x to the left, y forwards, z up
  const char* file;   // its name, which also picks the container and the header version
  int version;
};

// For stored axis a of `order`: the body axis it runs along and whether it runs towards
// right/front/top.
void Letter(char letter, int* body, bool* positive) {
  const char* kLetters = "LRPAIS";
  const int index = static_cast<int>(std::string(kLetters).find(letter));
  *body = index / 2;
  *positive = index % 2 == 1;
}

// Writes the canonical head in the stored order `order`, with the affine that puts every stored
// voxel where its canonical voxel lies.
bool WriteCopy(const std::string& path, const StoredCopy& copy, const Scene* head) {
  int body[3];
  bool positive[3];
  int size[3];
  for (int a = 0; a < 3; ++a) {
    Letter(copy.order[a], &body[a], &positive[a]);
    size[a] = kSize[body[a]];
  }
  std::vector<double> values(static_cast<size_t>(size[0]) * size[1] * size[2]);
  size_t n = 0;
  for (int z = 0; z < size[2]; ++z)
    for (int y = 0; y < size[1]; ++y)
      for (int x = 0; x < size[0]; ++x) {
        const int stored[3] = {x, y, z};
        int canonical[3];
        for (int a = 0; a < 3; ++a)
          canonical[body[a]] = positive[a] ? stored[a] : kSize[body[a]] - 1 - stored[a];
        values[n++] = head->data[canonical[0] + canonical[1] * kSize[0] +
                                 canonical[2] * kSize[0] * kSize[1]];
      }

  NiftiFileContents contents;
  contents.version = copy.version;
  for (int a = 0; a < 3; ++a) {
    contents.size[a] = size[a];
    contents.voxel_size[a] = static_cast<float>(kVoxelMm[body[a]]);
  }
  contents.values = values.data();
  // Canonical voxel c lies at origin + c * voxel size; stored index s along axis a gives
  // c = s or size - 1 - s.
  for (int r = 0; r < 3; ++r) {
    contents.affine[r][3] = kOriginMm[r];
    for (int a = 0; a < 3; ++a) contents.affine[r][a] = 0.0;
  }
  for (int a = 0; a < 3; ++a) {
    const int b = body[a];
    contents.affine[b][a] = positive[a] ? kVoxelMm[b] : -kVoxelMm[b];
    if (!positive[a]) contents.affine[b][3] += (kSize[b] - 1) * kVoxelMm[b];
  }
  contents.sform_code = 1;
  contents.qform_code = 1;
  return WriteNiftiFile(path, contents);
}

struct ScannerPoint {
  double mm[3];
};

// The point file's end points, in file order, through the affine.
std::vector<ScannerPoint> ScannerPoints(const std::string& text, const double affine[3][4]) {
  std::istringstream in(text);
  int count = 0;
  in >> count;
  std::vector<ScannerPoint> points;
  for (int i = 0; i < 2 * count; ++i) {
    double v[3];
    in >> v[0] >> v[1] >> v[2];
    ScannerPoint p;
    for (int r = 0; r < 3; ++r)
      p.mm[r] = affine[r][0] * v[0] + affine[r][1] * v[1] + affine[r][2] * v[2] + affine[r][3];
    points.push_back(p);
  }
  return points;
}

TEST(SameHeadStoredInSeveralOrientations, SameMarksGiveTheSameScannerPoints) {
  Phantom phantom = MakeAxialPhantom(kSize[0], kSize[1], kSize[2], 7);
  const std::string dir = MakeTempFolder();
  const StoredCopy copies[] = {
      {"RAS", "ras.nii.gz", 1}, {"LAS", "las.nii", 1},      {"LPS", "lps.hdr", 1},
      {"ASL", "sag.nii.gz", 2}, {"PIR", "sag2.nii", 1},     {"LSA", "cor.nii.gz", 1},
      {"RIP", "cor2.hdr.gz", 2},
  };
  // Marks as the user places them on screen: columns, rows and slice of each line.
  const SliceLine marks[] = {{13, 0, 14.5, 33, 2}, {12, 0, 15, 33, 11}, {14, 0, 13, 33, 23}};
  const int mark_count = static_cast<int>(sizeof marks / sizeof marks[0]);

  std::vector<ScannerPoint> reference;
  std::vector<int> reference_screen;
  for (const StoredCopy& copy : copies) {
    SCOPED_TRACE(copy.file);
    const std::string path = dir + "/" + copy.file;
    ASSERT_TRUE(WriteCopy(path, copy, phantom.scene));
    NiftiVolume volume;
    const ReadStatus status = TryReadNifti(path.c_str(), &volume);
    ASSERT_TRUE(status.ok()) << status.message;
    ASSERT_TRUE(volume.header.has_anatomy);
    EXPECT_EQ(OrientationLetters(volume.header.anatomy), copy.order);
    const SliceAxes axes = SliceAxesFromAnatomy(volume.header.anatomy);
    ASSERT_TRUE(IsValidSliceAxes(axes));
    Scene* s = volume.scene;
    const StoredSize stored{{s->xsize, s->ysize, s->zsize}};
    ASSERT_EQ(SliceColumns(axes, stored), kSize[0]);
    ASSERT_EQ(SliceRows(axes, stored), kSize[1]);
    ASSERT_EQ(SliceCount(axes, stored), kSize[2]);

    // Every copy shows the same pictures.
    std::vector<int> screen;
    for (int slice = 0; slice < kSize[2]; ++slice)
      for (int row = 0; row < kSize[1]; ++row)
        for (int col = 0; col < kSize[0]; ++col) {
          double xyz[3];
          SliceToStored(axes, stored, col, row, slice, xyz);
          screen.push_back(Voxel(s, static_cast<int>(xyz[0]), static_cast<int>(xyz[1]),
                                 static_cast<int>(xyz[2])));
        }
    const std::vector<ScannerPoint> points =
        ScannerPoints(FormatPointFile(marks, mark_count, axes, stored), volume.header.affine);
    DestroyScene(volume.scene);

    if (reference.empty()) {
      reference = points;
      reference_screen = screen;
      continue;
    }
    EXPECT_TRUE(screen == reference_screen);
    ASSERT_EQ(points.size(), reference.size());
    for (size_t i = 0; i < points.size(); ++i)
      for (int r = 0; r < 3; ++r) EXPECT_NEAR(points[i].mm[r], reference[i].mm[r], 1e-4) << i;
  }
  // On screen, the picture's columns run from the patient's left to right: the first mark's
  // upper end point lies left of the lower one by 1.5 columns, 1.5 mm at 1 mm per column.
  EXPECT_NEAR(reference[1].mm[0] - reference[0].mm[0], 1.5, 1e-6);
  // Rows run from front to back: the lower end point (row 33) is 33 rows behind the upper one.
  EXPECT_NEAR(reference[1].mm[1] - reference[0].mm[1], -33 * 1.25, 1e-6);
  DestroyScene(phantom.scene);
  RemoveFolder(dir);
}

}  // namespace
