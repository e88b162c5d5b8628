// align --propose on a real head (the Colin27 template, fetched by scripts/fetch_real_heads.sh)
// moved by known rigid motions and stored as a NIfTI file: the aligned volume's own plane,
// proposed again, must lie within 0.3 degrees and 0.3 mm of the grid's middle plane. (Voxels of
// 2 mm across the midline reach only about 0.5 degrees and 0.3 mm: the proposal's own precision
// on such a grid, so no case here has them.)
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "imagecore/msp_proposal.h"
#include "marking/open/volume_for_marking.h"
#include "msp/command_line.h"
#include "msp/msp_run.h"
#include "samples/nifti_writer.h"
#include "tilted_head.h"

namespace {

namespace fs = std::filesystem;

struct AlignCase {
  const char* name;
  HeadMotion motion;
  CopyLayout layout;
};

const AlignCase kCases[] = {
    {"turned_and_shifted_1mm", {8, -10, 12, {4, -3, 2}}, {{0, 1, 2}, {1, 1, 1}, {0, 0, 0}}},
    {"sagittal_1mm", {-6, 7, -15, {-3, 5, -2}}, {{1, 2, 0}, {1, 1, 1}, {0, 0, 0}}},
    {"axial_slices_of_3mm", {-6, 7, -15, {-3, 5, -2}}, {{0, 1, 2}, {1, 1, 3}, {0, 0, 0}}},
};

// Names the case in test listings instead of its bytes.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

const SourceHead& Colin() {
  static const SourceHead head = [] {
    SourceHead h;
    std::string error;
    if (!ReadSourceHead(RealHeadsFolder() + "/ch2.nii.gz", &h, &error))
      ADD_FAILURE() << error << " (fetch the real heads: bash scripts/fetch_real_heads.sh)";
    return h;
  }();
  return head;
}

// The copy as a NIfTI file whose scanner axes are the anatomical ones: stored axis i runs along
// scanner axis order[i], the grid's centre at the scanner's origin.
bool WriteCopy(const HeadCopy& copy, const CopyLayout& layout, const std::string& path) {
  std::vector<double> values(copy.bytes.begin(), copy.bytes.end());
  NiftiFileContents contents;
  contents.datatype = 2;  // unsigned 8-bit
  contents.values = values.data();
  for (int i = 0; i < 3; ++i) {
    contents.size[i] = copy.size[i];
    contents.voxel_size[i] = static_cast<float>(copy.voxel_mm[i]);
    for (int r = 0; r < 3; ++r) contents.affine[r][i] = r == layout.order[i] ? copy.voxel_mm[i] : 0;
  }
  for (int i = 0; i < 3; ++i)
    contents.affine[layout.order[i]][3] = -(copy.size[i] - 1) / 2.0 * copy.voxel_mm[i];
  contents.qform_code = 1;
  return WriteNiftiFile(path, contents);
}

class RealHeadAlign : public ::testing::TestWithParam<AlignCase> {};

TEST_P(RealHeadAlign, TheAlignedHeadsOwnPlaneIsTheGridsMiddle) {
  const AlignCase& c = GetParam();
  const SourceHead& head = Colin();
  ASSERT_FALSE(head.values.empty());
  const fs::path dir = fs::path(::testing::TempDir()) / ("real_head_align_" + std::string(c.name));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const HeadCopy copy = MoveHead(head, c.motion, c.layout, CopyDamage{});
  const std::string volume = (dir / "moved.nii.gz").string();
  ASSERT_TRUE(WriteCopy(copy, c.layout, volume));

  const std::string prefix = (dir / "moved").string();
  const char* argv[] = {"dorvane-msp", "align", volume.c_str(), "--propose", "--out",
                        prefix.c_str()};
  MspCommand command;
  ASSERT_EQ(ParseMspCommandLine(6, argv, &command), "");
  std::FILE* out = std::tmpfile();
  ASSERT_EQ(RunMspCommand(command, out, stderr), kMspDone);
  std::fclose(out);

  OpenedVolume aligned;
  ASSERT_TRUE(ReadVolumeForMarking(prefix + "_aligned.nii.gz", nullptr, &aligned).ok());
  const MarkedVolume& v = *aligned.volume;
  const VolumeSamples samples{v.values,
                              1,
                              {v.stored.size[0], v.stored.size[1], v.stored.size[2]},
                              {copy.voxel_mm[0], copy.voxel_mm[1], copy.voxel_mm[2]}};
  const MidPlaneProposal again = ProposeMidPlane(samples, copy.left_right_axis);
  ASSERT_TRUE(again.reliable()) << again.refusal;

  // The grid's middle plane, in the copy's millimetres (the scanner's, shifted).
  const int lr = copy.left_right_axis;
  MmPlane middle;
  double centre_mm[3];
  for (int a = 0; a < 3; ++a) {
    middle.normal[a] = a == lr ? 1 : 0;
    centre_mm[a] = (copy.size[a] - 1) / 2.0 * copy.voxel_mm[a];
  }
  middle.offset = centre_mm[lr];
  const PlaneError error = ComparePlanes(ProposalInMm(again, copy.voxel_mm), middle, centre_mm);
  EXPECT_LE(error.angle_deg, 0.3);
  EXPECT_LE(error.distance_mm, 0.3);
  std::printf("%s: the aligned head's plane %.3f degrees and %.3f mm from the grid's middle\n",
              c.name, error.angle_deg, error.distance_mm);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Colin, RealHeadAlign, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AlignCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
