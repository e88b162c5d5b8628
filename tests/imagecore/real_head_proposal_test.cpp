// The automatic proposal on a real head: the Colin27 template (fetched by
// scripts/fetch_real_heads.sh) moved inside its grid by known rigid motions, with a bias field and
// noise, or stored in another axis order with thick slices. The proposed plane must lie within
// 1.5 degrees and 1.5 mm of the template's own plane moved with it; the real-head benchmark gives
// the tight figures over many motions. The template is averaged to 2 mm voxels first, so that
// each case takes a moment even in the sanitizer build.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "imagecore/msp_proposal.h"
#include "tilted_head.h"

namespace {

// The plane across which the template best matches its reflection, in its millimetres (voxel i at
// i mm): the benchmark's exhaustive search at full resolution. 0.49 degrees and 0.85 mm from the
// template's own x = 0.
const MmPlane kColinPlane = {{0.99996, 0.00246, -0.00812}, 90.516};

// The template averaged over boxes of 2 x 2 x 2 voxels, and its plane in the averaged volume's
// millimetres, where each box's centre lies 0.5 mm before the source's.
struct AveragedColin {
  SourceHead head;
  MmPlane plane;
};

const AveragedColin& Colin() {
  static const AveragedColin colin = [] {
    SourceHead full;
    std::string error;
    AveragedColin c;
    if (!ReadSourceHead(RealHeadsFolder() + "/ch2.nii.gz", &full, &error)) {
      ADD_FAILURE() << error << " (fetch the real heads: bash scripts/fetch_real_heads.sh)";
      return c;
    }
    SourceHead& h = c.head;
    for (int a = 0; a < 3; ++a) {
      h.size[a] = full.size[a] / 2;
      h.voxel_mm[a] = 2 * full.voxel_mm[a];
    }
    h.values.assign(size_t(h.size[0]) * h.size[1] * h.size[2], 0.0f);
    size_t at = 0;
    for (int z = 0; z < h.size[2]; ++z)
      for (int y = 0; y < h.size[1]; ++y)
        for (int x = 0; x < h.size[0]; ++x, ++at)
          for (int k = 0; k < 8; ++k) {
            const int fx = 2 * x + (k & 1), fy = 2 * y + (k >> 1 & 1), fz = 2 * z + (k >> 2);
            h.values[at] += full.values[fx + full.size[0] * (fy + size_t(full.size[1]) * fz)] / 8;
          }
    c.plane = kColinPlane;
    for (int a = 0; a < 3; ++a) {
      h.centre_mm[a] = full.centre_mm[a] - 0.5 * full.voxel_mm[a];
      c.plane.offset -= 0.5 * full.voxel_mm[a] * kColinPlane.normal[a];
    }
    h.bright = full.bright;
    return c;
  }();
  return colin;
}

struct RealHeadCase {
  const char* name;
  HeadMotion motion;
  CopyLayout layout;
  CopyDamage damage;
};

// The motion of the largest error the old method made (13.6 degrees and 13 mm off), with a bias
// field and noise; and a sagittal store (left-right along z) of slices three times as thick.
const RealHeadCase kCases[] = {
    {"AxialRollYawPitchBiasNoise",
     {-12, 10, -8, {3, -4, 2}},
     {{0, 1, 2}, {2, 2, 2}},
     {0.2, 0.04, 0, 5}},
    {"SagittalThickSlices", {7, -9, 16, {-2, 3, -1}}, {{1, 2, 0}, {2, 2, 6}}, {0.2, 0.04, 0, 6}},
};

void PrintTo(const RealHeadCase& c, std::ostream* os) {
  *os << c.name;
}

class RealHeadProposalTest : public testing::TestWithParam<RealHeadCase> {};

TEST_P(RealHeadProposalTest, PlaneWithinADegreeAndAHalfAndAMillimetreAndAHalf) {
  const RealHeadCase& c = GetParam();
  const AveragedColin& colin = Colin();
  ASSERT_FALSE(colin.head.values.empty());
  const HeadCopy copy = MoveHead(colin.head, c.motion, c.layout, c.damage);
  const MidPlaneProposal p = ProposeMidPlane(copy.samples(), copy.left_right_axis);
  ASSERT_TRUE(p.found) << p.refusal;
  EXPECT_TRUE(p.reliable()) << p.similarity;

  double centre[3];
  PointInCopy(colin.head, c.motion, c.layout, colin.head.centre_mm, centre);
  const PlaneError e =
      ComparePlanes(ProposalInMm(p, copy.voxel_mm),
                    PlaneInCopy(colin.head, c.motion, c.layout, colin.plane), centre);
  EXPECT_LT(e.angle_deg, 1.5);
  EXPECT_LT(e.distance_mm, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Colin27, RealHeadProposalTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RealHeadCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
