#include "imagecore/msp_proposal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "imagecore/head_extent.h"
#include "imagecore/mirror_levels.h"
#include "imagecore/mirror_search.h"
#include "imagecore/mirror_similarity.h"

namespace {

// The finest level: 1 mm voxels are plenty for a plane within a tenth of a millimetre, and a
// level of more voxels than this would only cost time and memory.
constexpr double kFinestMm = 1.0;
constexpr double kMaxFinestVoxels = 20e6;
// Points compared on the finest level; each coarser level takes half as many, and the coarsest,
// on which the grid of planes is searched, no more than kCoarsestPoints.
constexpr int64_t kFinestPoints = 60000;
constexpr int64_t kCoarsestPoints = 2000;
constexpr int kMinSize = 8;
// The background kept around the head: the outline's blur on the coarsest level reaches this far.
constexpr double kMarginMm = 16.0;
// Below this nothing in the volume is mirror-symmetric: noise that passed for a solid object
// reaches about 0.01, real heads over 0.5.
constexpr double kMinMirrorSimilarity = 0.1;

// Why `volume` cannot be read for a proposal; empty when it can.
std::string UnreadableReason(const VolumeSamples& volume, int left_right_axis) {
  if (volume.data == nullptr) return "there is no volume to work on";
  if (volume.sample_bytes != 1 && volume.sample_bytes != 2 && volume.sample_bytes != 4)
    return "the volume's samples are not 1, 2 or 4 bytes wide";
  if (left_right_axis < 0 || left_right_axis > 2)
    return "the volume's left-right axis is not one of its three axes";
  for (int i = 0; i < 3; ++i) {
    if (volume.size[i] < kMinSize)
      return "the volume is too thin to hold a head (fewer than 8 voxels along an axis)";
    if (!(std::isfinite(volume.voxel_mm[i]) && volume.voxel_mm[i] > 0))
      return "the volume's voxel sizes are not all finite and above 0";
  }
  return std::string();
}

// What the search and the measure of a given plane both work on: the levels, finest first, and a
// comparison on each. Built in place: the comparisons refer to the levels.
struct MirrorSetup {
  std::string refusal;  // empty when the volume shows a head
  std::vector<MirrorLevel> levels;
  std::vector<MirrorComparison> comparisons;
  PlaneFrame frame;
};

void SetUp(const VolumeSamples& volume, int left_right_axis, MirrorSetup* setup) {
  setup->refusal = UnreadableReason(volume, left_right_axis);
  if (!setup->refusal.empty()) return;
  const HeadExtent head = FindHead(volume);
  setup->refusal = head.refusal;
  if (!setup->refusal.empty()) return;
  // Beyond the head's box and a margin there is only background: the levels leave it out.
  int low[3], high[3];
  for (int i = 0; i < 3; ++i) {
    const int margin = static_cast<int>(
        std::min<double>(volume.size[i], std::ceil(kMarginMm / volume.voxel_mm[i])));
    low[i] = std::max(0, head.low[i] - margin);
    high[i] = std::min(volume.size[i] - 1, head.high[i] + margin);
  }
  setup->levels.push_back(FinestMirrorLevel(volume, low, high, kFinestMm, kMaxFinestVoxels));
  AddCoarserLevels(&setup->levels, left_right_axis);
  // The coarser levels, which find the plane's neighbourhood, compare contrasts: blurred, a head's
  // anatomy no longer outweighs a strong bias field's own gradient. The finest compares edges: a
  // smooth field scales them but does not move them, and contrasts would lift the noise of dark
  // tissue.
  for (size_t l = 0; l < setup->levels.size(); ++l)
    ComputeEdges(&setup->levels[l], l == 0 ? 0.0f : head.threshold);
  const size_t count = setup->levels.size();
  setup->comparisons.reserve(count);
  for (size_t l = 0; l < count; ++l) {
    const int64_t points = kFinestPoints >> l;
    setup->comparisons.emplace_back(setup->levels[l], head.threshold,
                                    l + 1 == count ? std::min(points, kCoarsestPoints) : points);
  }
  setup->frame.left_right_axis = left_right_axis;
  for (int i = 0; i < 3; ++i) setup->frame.centre_mm[i] = head.centre_mm[i];
}

}  // namespace

MidPlaneProposal ProposeMidPlane(const VolumeSamples& volume, int left_right_axis) {
  MidPlaneProposal result;
  MirrorSetup setup;
  SetUp(volume, left_right_axis, &setup);
  result.refusal = setup.refusal;
  if (!result.refusal.empty()) return result;
  const MirrorFit fit = SearchMirrorPlane(setup.comparisons, setup.frame);
  if (fit.similarity < kMinMirrorSimilarity) {
    result.refusal = "no part of the volume matches its own mirror image: there is no head to find";
    return result;
  }
  MmPlaneInVoxels(fit.plane, volume.voxel_mm, result.normal, &result.offset);
  if (result.normal[left_right_axis] < 0) {
    for (double& n : result.normal) n = -n;
    result.offset = -result.offset;
  }
  result.similarity = fit.similarity;
  result.found = true;
  return result;
}

double MirrorSimilarityAcross(const VolumeSamples& volume, int left_right_axis,
                              const double normal[3], double offset) {
  MirrorSetup setup;
  SetUp(volume, left_right_axis, &setup);
  if (!setup.refusal.empty()) return -1.0;
  return setup.comparisons.front().Similarity(VoxelPlaneInMm(normal, offset, volume.voxel_mm));
}
