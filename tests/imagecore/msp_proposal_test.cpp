// The automatic mid-sagittal proposal on small phantoms in memory: every left-right axis and
// sample width, a head with a lopsided lesion, and the volumes it refuses, each for its reason.
#include "imagecore/msp_proposal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <vector>

#include "imagecore/two_halves.h"
#include "samples/phantom.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The samples of `s` at `bytes` per sample, its axes permuted so that stored axis i of the result
// is axis order[i] of s.
struct Samples {
  std::vector<unsigned char> u8;
  std::vector<unsigned short> u16;
  std::vector<int> i32;
  VolumeSamples view;
};

void Fill(const Scene* s, const int order[3], int bytes, Samples* out) {
  const int src_size[3] = {s->xsize, s->ysize, s->zsize};
  const int size[3] = {src_size[order[0]], src_size[order[1]], src_size[order[2]]};
  const size_t count = size_t(size[0]) * size[1] * size[2];
  out->u8.resize(bytes == 1 ? count : 0);
  out->u16.resize(bytes == 2 ? count : 0);
  out->i32.resize(bytes == 4 ? count : 0);
  size_t i = 0;
  for (int k = 0; k < size[2]; ++k)
    for (int j = 0; j < size[1]; ++j)
      for (int m = 0; m < size[0]; ++m, ++i) {
        int src[3];
        src[order[0]] = m;
        src[order[1]] = j;
        src[order[2]] = k;
        const int v = Voxel(const_cast<Scene*>(s), src[0], src[1], src[2]);
        if (bytes == 1) out->u8[i] = static_cast<unsigned char>(v * 255 / 1100);
        if (bytes == 2) out->u16[i] = static_cast<unsigned short>(v);
        if (bytes == 4) out->i32[i] = v;
      }
  const void* data = bytes == 1   ? static_cast<const void*>(out->u8.data())
                     : bytes == 2 ? static_cast<const void*>(out->u16.data())
                                  : static_cast<const void*>(out->i32.data());
  out->view = VolumeSamples{data, bytes, {size[0], size[1], size[2]}};
}

struct ProposalCase {
  const char* name;
  bool sagittal;  // which phantom: its left-right axis is z (sagittal) or x (axial)
  int order[3];   // stored axis i of the volume handed over is phantom axis order[i]
  int bytes;      // sample width
  bool lesion;    // a bright lump in one hemisphere, which the symmetry must outvote
};

void PrintTo(const ProposalCase& c, std::ostream* os) {
  *os << c.name;
}

const ProposalCase kCases[] = {
    {"SagittalInt", true, {0, 1, 2}, 4, false},
    {"AxialShort", false, {0, 1, 2}, 2, false},
    {"AxialByte", false, {0, 1, 2}, 1, false},
    {"LeftRightAlongY", true, {0, 2, 1}, 2, false},
    {"LesionInOneHemisphere", true, {0, 1, 2}, 2, true},
};

class MidPlaneProposalTest : public testing::TestWithParam<ProposalCase> {};

TEST_P(MidPlaneProposalTest, FindsThePhantomPlane) {
  const ProposalCase& c = GetParam();
  Phantom ph = c.sagittal ? MakeSagittalPhantom(72, 64, 56, 3) : MakeAxialPhantom(56, 72, 48, 4);
  const int lr_phantom = c.sagittal ? 2 : 0;
  if (c.lesion) {
    // A bright ball of radius 7 centred 12 voxels to one side of the midline.
    Scene* s = ph.scene;
    const double centre[3] = {s->xsize / 2.0, s->ysize / 2.0, s->zsize / 2.0 + 12.0};
    for (int z = 0; z < s->zsize; ++z)
      for (int y = 0; y < s->ysize; ++y)
        for (int x = 0; x < s->xsize; ++x) {
          const double d[3] = {x - centre[0], y - centre[1], z - centre[2]};
          if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < 49.0) Voxel(s, x, y, z) = 1000;
        }
  }
  Samples samples;
  Fill(ph.scene, c.order, c.bytes, &samples);
  int lr = 0;
  for (int i = 0; i < 3; ++i)
    if (c.order[i] == lr_phantom) lr = i;

  const MidPlaneProposal p = ProposeMidPlane(samples.view, lr);
  ASSERT_TRUE(p.found);
  // The truth in the permuted axes.
  const double truth_phantom[3] = {ph.plane.a, ph.plane.b, ph.plane.c};
  double truth[3];
  for (int i = 0; i < 3; ++i) truth[i] = truth_phantom[c.order[i]];
  double cosine = 0;
  for (int i = 0; i < 3; ++i) cosine += p.normal[i] * truth[i];
  EXPECT_GT(p.normal[lr], 0.0);
  const double angle = std::acos(std::min(1.0, std::fabs(cosine))) * 180 / kPi;
  EXPECT_LT(angle, 1.0);
  // Distance from the true plane at the corners of the volume's box, where a wrong tilt shows most.
  const int* size = samples.view.size;
  double worst = 0;
  for (int corner = 0; corner < 4; ++corner) {
    double q[3];
    const int a = lr == 0 ? 1 : 0, b = lr == 2 ? 1 : 2;
    q[a] = (corner & 1) ? size[a] - 1 : 0;
    q[b] = (corner & 2) ? size[b] - 1 : 0;
    // The proposed plane's point there.
    q[lr] = (p.offset - p.normal[a] * q[a] - p.normal[b] * q[b]) / p.normal[lr];
    double pos_phantom[3];
    for (int i = 0; i < 3; ++i) pos_phantom[c.order[i]] = q[i];
    const double d = ph.plane.a * pos_phantom[0] + ph.plane.b * pos_phantom[1] +
                     ph.plane.c * pos_phantom[2] - ph.plane.d;
    worst = std::max(worst, std::fabs(d));
  }
  EXPECT_LT(worst, 1.0);
  EXPECT_TRUE(p.reliable()) << p.similarity;
  DestroyScene(ph.scene);
}

INSTANTIATE_TEST_SUITE_P(Phantoms, MidPlaneProposalTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ProposalCase>& info) {
                           return std::string(info.param.name);
                         });

// The search shares its work between two cores; the plane must be, to the bit, the one it found
// on a single core before, on two cores and when held to one: a proposal that moved from run to
// run, or from one version to the next, would move the lines it places. The volumes are large
// enough for every shared pass: the extremes, the box averages (one sample per box and 2 x 2 x 2),
// the smoothing, the edges, the comparisons, the grid and the climbs.
struct CoresCase {
  const char* name;
  int size[3];
  float voxel_mm;
  double normal[3];  // the plane found on one core, before the work was shared
  double offset;
  double similarity;
};

void PrintTo(const CoresCase& c, std::ostream* os) {
  *os << c.name;
}

const CoresCase kCoresCases[] = {
    {"MillimetreVoxels",
     {128, 112, 96},
     1.0f,
     {0x1.44d3de9deee6cp-5, -0x1.dc94d21f4eb34p-6, 0x1.ff6169958a6dp-1},
     0x1.82c0a31d5d727p+5,
     0x1.f8ccdea3f78edp-1},
    {"HalfMillimetreVoxels",
     {128, 112, 96},
     0.5f,
     {0x1.47a0a3d1a8b4dp-5, -0x1.7d38329508f73p-6, 0x1.ff739eca600c7p-1},
     0x1.8596fe290507ap+5,
     0x1.f52d510d7c46ap-1},
};

class MidPlaneProposalCoresTest : public testing::TestWithParam<CoresCase> {};

TEST_P(MidPlaneProposalCoresTest, TwoCoresFindTheOneCorePlaneToTheBit) {
  const CoresCase& c = GetParam();
  const float voxel_mm[3] = {c.voxel_mm, c.voxel_mm, c.voxel_mm};
  Phantom ph = MakeSagittalPhantom(c.size[0], c.size[1], c.size[2], 5, voxel_mm);
  Samples samples;
  const int order[3] = {0, 1, 2};
  Fill(ph.scene, order, 2, &samples);
  for (int i = 0; i < 3; ++i) samples.view.voxel_mm[i] = c.voxel_mm;
  const MidPlaneProposal both = ProposeMidPlane(samples.view, 2);
  UseOneCoreOnly(true);
  const MidPlaneProposal one = ProposeMidPlane(samples.view, 2);
  UseOneCoreOnly(false);
  for (const MidPlaneProposal* p : {&both, &one}) {
    SCOPED_TRACE(p == &both ? "two cores" : "one core");
    ASSERT_TRUE(p->found);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p->normal[i], c.normal[i]) << i;
    EXPECT_EQ(p->offset, c.offset);
    EXPECT_EQ(p->similarity, c.similarity);
  }
  DestroyScene(ph.scene);
}

INSTANTIATE_TEST_SUITE_P(Volumes, MidPlaneProposalCoresTest, testing::ValuesIn(kCoresCases),
                         [](const testing::TestParamInfo<CoresCase>& info) {
                           return std::string(info.param.name);
                         });

// The similarity of any plane, by the yardstick of the proposal: the proposal's own plane gives
// the similarity it reports, a plane 10 degrees off far less, and a volume refused -1.
TEST(MirrorSimilarityAcrossTest, MeasuresAPlaneAsTheProposalDoes) {
  Phantom ph = MakeSagittalPhantom(72, 64, 56, 3);
  Samples samples;
  const int order[3] = {0, 1, 2};
  Fill(ph.scene, order, 2, &samples);
  const MidPlaneProposal p = ProposeMidPlane(samples.view, 2);
  ASSERT_TRUE(p.found);
  EXPECT_NEAR(MirrorSimilarityAcross(samples.view, 2, p.normal, p.offset), p.similarity, 1e-6);
  const double a = 10 * kPi / 180;
  const double tilted[3] = {std::sin(a), 0, std::cos(a)};
  const double centre[3] = {35.5, 31.5, 27.5};
  double offset = 0;
  for (int i = 0; i < 3; ++i) offset += tilted[i] * centre[i];
  EXPECT_LT(MirrorSimilarityAcross(samples.view, 2, tilted, offset), 0.8 * p.similarity);
  std::vector<unsigned short> zeros(72 * 64 * 56, 0);
  const VolumeSamples empty{zeros.data(), 2, {72, 64, 56}};
  EXPECT_EQ(MirrorSimilarityAcross(empty, 2, p.normal, p.offset), -1.0);
  DestroyScene(ph.scene);
}

TEST(MidPlaneProposalRefusalTest, RefusesEachVolumeWithoutAHeadForItsReason) {
  const int n = 40 * 30 * 20;
  std::vector<int> zeros(n, 0), flat(n, 500), noise(n), dot(n, 0);
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> uniform(0, 1000);
  for (int& v : noise) v = uniform(rng);
  dot[n / 2 + 20] = 900;
  const char* kSameValue = "every voxel holds the same value: there is no head in this volume";
  const char* kUnreadableSize =
      "the volume is too thin to hold a head (fewer than 8 voxels along an axis)";
  struct Refusal {
    const char* what;
    VolumeSamples volume;
    int axis;
    const char* reason;
  } cases[] = {
      {"all background", {zeros.data(), 4, {40, 30, 20}}, 0, kSameValue},
      {"one grey value", {flat.data(), 4, {40, 30, 20}}, 2, kSameValue},
      {"noise",
       {noise.data(), 4, {40, 30, 20}},
       0,
       "what stands out from the background is scattered like noise, not a solid head"},
      {"one bright voxel",
       {dot.data(), 4, {40, 30, 20}},
       0,
       "too little of the volume stands out from its background to be a head"},
      {"no data", {nullptr, 4, {40, 30, 20}}, 0, "there is no volume to work on"},
      {"three-byte samples",
       {flat.data(), 3, {40, 30, 20}},
       0,
       "the volume's samples are not 1, 2 or 4 bytes wide"},
      {"no left-right axis",
       {flat.data(), 4, {40, 30, 20}},
       3,
       "the volume's left-right axis is not one of its three axes"},
      {"an empty size", {flat.data(), 4, {40, 0, 20}}, 0, kUnreadableSize},
      {"a single slice", {flat.data(), 4, {40, 30, 1}}, 0, kUnreadableSize},
      {"a voxel size of 0",
       {flat.data(), 4, {40, 30, 20}, {1, 0, 1}},
       0,
       "the volume's voxel sizes are not all finite and above 0"},
      {"a voxel size not a number",
       {flat.data(), 4, {40, 30, 20}, {1, 1, std::nan("")}},
       0,
       "the volume's voxel sizes are not all finite and above 0"},
  };
  for (const Refusal& r : cases) {
    const MidPlaneProposal p = ProposeMidPlane(r.volume, r.axis);
    EXPECT_FALSE(p.found) << r.what;
    EXPECT_FALSE(p.reliable()) << r.what;
    EXPECT_EQ(p.refusal, r.reason) << r.what;
  }
}

}  // namespace
