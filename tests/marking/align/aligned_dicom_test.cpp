// A DICOM series' aligned volume keeps the series' own values and placement: its samples with their
// rescaling (one scaling in the header, or 32-bit floats of each slice's own), and its voxel to RAS
// affine as sform and qform. The header-only form leaves the voxels as they are read, so an
// alignment that moves nothing shows the read exactly.
#include <gtest/gtest.h>
#include <nifti2_io.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "marking/align/aligned_volume.h"
#include "samples/dicom_writer.h"

namespace {

struct ImageFree {
  void operator()(nifti_image* image) const { nifti_image_free(image); }
};

struct Rescaling {
  const char* name;
  std::vector<double> slice_slopes;  // empty: one slope for all
  int datatype;                      // that the aligned volume keeps
};

class AlignedDicom : public testing::TestWithParam<Rescaling> {};

TEST_P(AlignedDicom, KeepsTheSeriesValuesAndPlacement) {
  const Rescaling& c = GetParam();
  const std::string folder = testing::TempDir() + "aligned_dicom_" + c.name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  DicomSampleSeries s;
  s.folder = folder;
  s.slope = 2;
  s.intercept = -5;
  s.slice_slopes = c.slice_slopes;
  s.pixel_spacing[0] = 0.8;  // between rows
  s.pixel_spacing[1] = 0.9;  // between columns
  s.origin[0] = 10;
  s.origin[1] = -20;
  s.origin[2] = 30;
  WriteDicomSampleSeries(s);

  const std::string out = folder + "_aligned.nii.gz";
  std::string message;
  ASSERT_EQ(WriteAlignedVolume(folder, VolumeKind::kDicom, PlaneAlignment{},
                               AlignedForm::kHeaderOnly, out, true, 2, &message),
            AlignedWrite::kWritten)
      << message;
  std::unique_ptr<nifti_image, ImageFree> image(nifti_image_read(out.c_str(), 1));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->datatype, c.datatype);
  ASSERT_EQ(image->nx * image->ny * image->nz, int64_t{6} * 5 * 4);
  for (int k = 0; k < 4; ++k) {
    const double slope = c.slice_slopes.empty() ? s.slope : c.slice_slopes[k];
    for (int r = 0; r < 5; ++r) {
      for (int col = 0; col < 6; ++col) {
        const size_t i = col + 6 * (r + size_t{5} * k);
        const double stored = s.value(col, r, k);
        const double read =
            c.datatype == DT_FLOAT32
                ? static_cast<float*>(image->data)[i]
                : static_cast<int16_t*>(image->data)[i] * image->scl_slope + image->scl_inter;
        EXPECT_NEAR(read, stored * slope + s.intercept, 1e-3) << c.name << " " << i;
      }
    }
  }
  // RAS: the LPS row and column directions negated in x and y; the slices 2 mm apart up.
  const double expected[3][4] = {{-0.9, 0, 0, -10}, {0, -0.8, 0, 20}, {0, 0, 2, 30}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      EXPECT_NEAR(image->sto_xyz.m[row][col], expected[row][col], 1e-5) << row << col;
      EXPECT_NEAR(image->qto_xyz.m[row][col], expected[row][col], 1e-4) << row << col;
    }
  }
  EXPECT_EQ(image->sform_code, NIFTI_XFORM_SCANNER_ANAT);
  EXPECT_EQ(image->qform_code, NIFTI_XFORM_SCANNER_ANAT);
}

INSTANTIATE_TEST_SUITE_P(Rescalings, AlignedDicom,
                         testing::Values(Rescaling{"one_scaling", {}, DT_INT16},
                                         Rescaling{"each_slice_its_own", {1, 2, 0.5, 3},
                                                   DT_FLOAT32}),
                         [](const testing::TestParamInfo<Rescaling>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
