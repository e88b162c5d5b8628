// The generated sample volumes, read the way the tool reads them: their sizes, and a dark midline
// gap that lies on the plane stated in the "_plane.txt" file beside each volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "imagecore/scn_file.h"
#include "import/analyze.h"
#include "import/nifti_volume.h"
#include "import/volume_kind.h"
#include "marking/lines/proposed_lines.h"
#include "marking/lines/slice_placement.h"
#include "marking/points/plane_fit.h"
#include "marking/points/point_file_read.h"

namespace {

const std::string kSamplesDir = DORVANE_SAMPLES_DIR;
constexpr double kPi = 3.14159265358979323846;

struct SampleCase {
  const char* name;
  const char* volume;  // file in the samples folder
  const char* plane;   // its plane file
  const char* known;   // that plane as a point file
  int size[3];
  float voxel_size[3];
  int midline_axis;  // the axis that the plane's normal nearly follows
};

const SampleCase kSamples[] = {
    {"Sagittal",
     "phantom_sagittal.scn",
     "phantom_sagittal_plane.txt",
     "phantom_sagittal_known_msp.txt",
     {128, 128, 96},
     {1, 1, 1},
     2},
    {"Axial",
     "phantom_axial.hdr",
     "phantom_axial_plane.txt",
     "phantom_axial_known_msp.txt",
     {112, 128, 80},
     {0.9375f, 0.9375f, 1.5f},
     0},
    {"Nifti",
     "phantom_head.nii.gz",
     "phantom_head_plane.txt",
     "phantom_head_known_msp.txt",
     {120, 136, 90},
     {1, 1, 1.25f},
     0},
};

// Names the case in test listings instead of its bytes.
void PrintTo(const SampleCase& sample, std::ostream* os) {
  *os << sample.volume;
}

struct Plane {
  double normal[3];
  double offset;  // normal . p = offset on the plane
};

double SignedDistance(const Plane& plane, const double p[3]) {
  return plane.normal[0] * p[0] + plane.normal[1] * p[1] + plane.normal[2] * p[2] - plane.offset;
}

// The NIfTI sample's volume, and the runs its header gives for marking.
Scene* ReadNiftiSample(const std::string& path, SliceAxes* axes) {
  NiftiVolume volume;
  const ReadStatus status = TryReadNifti(path.c_str(), &volume);
  EXPECT_TRUE(status.ok()) << status.message;
  EXPECT_TRUE(volume.header.has_anatomy);
  EXPECT_EQ(OrientationLetters(volume.header.anatomy), "LPS");
  *axes = SliceAxesFromAnatomy(volume.header.anatomy);
  return volume.scene;
}

// SCN directly; Analyze through a converted SCN file at 16 bits, as the tool opens it; NIfTI
// through its reader. *axes: the runs the tool marks it through.
Scene* ReadSample(const SampleCase& sample, SliceAxes* axes = nullptr) {
  const std::string path = kSamplesDir + "/" + sample.volume;
  SliceAxes ignored;
  if (axes == nullptr) axes = &ignored;
  *axes = sample.midline_axis == 2 ? SagittalSliceAxes() : AxialSliceAxes();
  const VolumeKind kind = VolumeKindOf(path);
  if (kind == VolumeKind::kNifti) return ReadNiftiSample(path, axes);
  if (kind != VolumeKind::kAnalyze) return ReadScene(path.c_str());
  const std::string converted = testing::TempDir() + "sample_volumes_test.scn";
  read_analyze(path.c_str(), converted.c_str(), 16);
  Scene* scene = ReadScene(converted.c_str());
  std::remove(converted.c_str());
  return scene;
}

Plane ReadPlane(const SampleCase& sample) {
  const std::string path = kSamplesDir + "/" + sample.plane;
  Plane plane{};
  FILE* f = std::fopen(path.c_str(), "r");
  EXPECT_NE(f, nullptr) << path;
  if (f == nullptr) return plane;
  EXPECT_EQ(std::fscanf(f, "%lf %lf %lf %lf", &plane.normal[0], &plane.normal[1], &plane.normal[2],
                        &plane.offset),
            4)
      << path;
  std::fclose(f);
  return plane;
}

// Voxel centres well inside the brain: an ellipsoid around the volume's centre with 0.3 of each
// size as its radii, clear of the scalp and the background.
bool DeepInside(const Scene* s, int x, int y, int z) {
  const int size[3] = {s->xsize, s->ysize, s->zsize};
  const int p[3] = {x, y, z};
  double r2 = 0;
  for (int i = 0; i < 3; ++i) {
    const double u = (p[i] - (size[i] - 1) / 2.0) / (0.3 * size[i]);
    r2 += u * u;
  }
  return r2 <= 1.0;
}

// The dark voxels deep inside: below half the median there, so well apart from the brain.
std::vector<VoxelPoint> DarkVoxelsInside(Scene* s) {
  std::vector<int> inside;
  for (int z = 0; z < s->zsize; ++z)
    for (int y = 0; y < s->ysize; ++y)
      for (int x = 0; x < s->xsize; ++x)
        if (DeepInside(s, x, y, z)) inside.push_back(Voxel(s, x, y, z));
  std::nth_element(inside.begin(), inside.begin() + inside.size() / 2, inside.end());
  const int threshold = inside[inside.size() / 2] / 2;

  std::vector<VoxelPoint> dark;
  for (int z = 0; z < s->zsize; ++z)
    for (int y = 0; y < s->ysize; ++y)
      for (int x = 0; x < s->xsize; ++x)
        if (DeepInside(s, x, y, z) && Voxel(s, x, y, z) < threshold)
          dark.push_back(VoxelPoint{double(x), double(y), double(z)});
  return dark;
}

class SampleVolumeTest : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleVolumeTest, ReadsBackWithItsSizes) {
  const SampleCase& sample = GetParam();
  Scene* scene = ReadSample(sample);
  EXPECT_EQ(scene->xsize, sample.size[0]);
  EXPECT_EQ(scene->ysize, sample.size[1]);
  EXPECT_EQ(scene->zsize, sample.size[2]);
  EXPECT_FLOAT_EQ(scene->dx, sample.voxel_size[0]);
  EXPECT_FLOAT_EQ(scene->dy, sample.voxel_size[1]);
  EXPECT_FLOAT_EQ(scene->dz, sample.voxel_size[2]);
  // The brain fills the middle (beside the midline gap); the corners are background.
  int beside_gap[3] = {scene->xsize / 2, scene->ysize / 2, scene->zsize / 2};
  beside_gap[sample.midline_axis] += 8;
  EXPECT_GT(Voxel(scene, beside_gap[0], beside_gap[1], beside_gap[2]), 200);
  EXPECT_LT(Voxel(scene, 0, 0, 0), 100);
  EXPECT_LT(Voxel(scene, scene->xsize - 1, scene->ysize - 1, scene->zsize - 1), 100);
  DestroyScene(scene);
}

TEST_P(SampleVolumeTest, PlaneIsASlightlyObliqueUnitPlane) {
  const SampleCase& sample = GetParam();
  const Plane plane = ReadPlane(sample);
  const double* n = plane.normal;
  EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-6);
  // Tilted from its axis by more than a degree, so that the marking must follow it, but by less
  // than ten.
  const double tilt = std::acos(std::fabs(n[sample.midline_axis])) * 180 / kPi;
  EXPECT_GT(tilt, 1.0);
  EXPECT_LT(tilt, 10.0);
}

TEST_P(SampleVolumeTest, DarkGapLiesOnTheStatedPlane) {
  const SampleCase& sample = GetParam();
  const Plane plane = ReadPlane(sample);
  Scene* scene = ReadSample(sample);
  const std::vector<VoxelPoint> dark = DarkVoxelsInside(scene);
  ASSERT_GT(dark.size(), 1000u);

  // Each dark voxel is part of the gap, a slab a few voxels thick around the plane...
  double worst = 0;
  for (const VoxelPoint& v : dark) {
    const double p[3] = {v.x, v.y, v.z};
    worst = std::max(worst, std::fabs(SignedDistance(plane, p)));
  }
  EXPECT_LT(worst, 2.0);

  // ...and the plane through them is the stated one.
  const PlaneFit fit = FitPlane(dark);
  ASSERT_EQ(fit.status, PlaneFitStatus::kFitted);
  double cosine = 0;
  for (int i = 0; i < 3; ++i) cosine += fit.normal[i] * plane.normal[i];
  EXPECT_LT(std::acos(std::min(1.0, std::fabs(cosine))) * 180 / kPi, 0.5);
  double on_fit[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) on_fit[i] = fit.normal[i] * fit.offset;
  EXPECT_LT(std::fabs(SignedDistance(plane, on_fit)), 0.25);

  // The gap crosses the whole inner brain along both directions within the plane.
  const int size[3] = {scene->xsize, scene->ysize, scene->zsize};
  for (int axis = 0; axis < 3; ++axis) {
    if (axis == sample.midline_axis) continue;
    double lo = 1e9, hi = -1e9;
    for (const VoxelPoint& v : dark) {
      const double c = axis == 0 ? v.x : axis == 1 ? v.y : v.z;
      lo = std::min(lo, c);
      hi = std::max(hi, c);
    }
    EXPECT_GT(hi - lo, 0.9 * 0.6 * size[axis]) << "axis " << axis;
  }
  DestroyScene(scene);
}

// The known marking: five lines of the point file's form, every end point on the stated plane (to
// the six decimals written) and inside the volume.
TEST_P(SampleVolumeTest, KnownMarkingLiesOnTheStatedPlane) {
  const SampleCase& sample = GetParam();
  const Plane plane = ReadPlane(sample);
  std::vector<PointFileLine> lines;
  const ReadStatus status = ReadPointFile(kSamplesDir + "/" + sample.known, &lines);
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(lines.size(), 5u);
  for (const VoxelPoint& v : PointFileEndPoints(lines)) {
    const double p[3] = {v.x, v.y, v.z};
    EXPECT_LT(std::fabs(SignedDistance(plane, p)), 1e-5) << v.x << " " << v.y << " " << v.z;
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(p[i], 0);
      EXPECT_LE(p[i], sample.size[i] - 1);
    }
  }
}

// The automatic proposal, as the G key places it on 20 slices over the whole volume: every end
// point within a voxel of the stated plane (the benchmark prints the tighter figures).
TEST_P(SampleVolumeTest, ProposedLinesLieWithinAVoxelOfTheStatedPlane) {
  const SampleCase& sample = GetParam();
  const Plane plane = ReadPlane(sample);
  SliceAxes axes;
  Scene* scene = ReadSample(sample, &axes);
  const StoredSize stored{{scene->xsize, scene->ysize, scene->zsize}};
  constexpr int kLines = 20;
  SliceLine lines[kLines];
  PlaceInitialLines(lines, kLines, 0, SliceCount(axes, stored) - 1, SliceColumns(axes, stored),
                    SliceRows(axes, stored));
  const VolumeSamples samples{scene->data,
                              4,
                              {scene->xsize, scene->ysize, scene->zsize},
                              {scene->dx, scene->dy, scene->dz}};
  MidPlaneProposal proposal;
  ASSERT_TRUE(ProposeLines(samples, axes, lines, kLines, &proposal)) << proposal.refusal;
  EXPECT_TRUE(proposal.reliable()) << proposal.similarity;
  for (const SliceLine& line : lines) {
    double upper[3], lower[3];
    SliceToStored(axes, stored, line.upper_col, line.upper_row, line.slice, upper);
    SliceToStored(axes, stored, line.lower_col, line.lower_row, line.slice, lower);
    EXPECT_LT(std::fabs(SignedDistance(plane, upper)), 1.0) << "slice " << line.slice;
    EXPECT_LT(std::fabs(SignedDistance(plane, lower)), 1.0) << "slice " << line.slice;
  }
  DestroyScene(scene);
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleVolumeTest, testing::ValuesIn(kSamples),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
