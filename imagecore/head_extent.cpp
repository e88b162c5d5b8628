#include "imagecore/head_extent.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A head fills at least this share of its volume's voxels...
constexpr double kMinHeadShare = 0.01;
// ...and at least this many voxels...
constexpr int64_t kMinHeadVoxels = 512;
// ...of which at least this share have all six neighbours in the head too. Real heads, with noise
// or without, and the phantoms measure over 0.7; noise above the threshold here and there, 0.02.
constexpr double kMinInteriorShare = 0.25;

// The threshold with the largest variance between the two classes it splits `values` into.
float TwoClassThreshold(const std::vector<float>& values, float lo, float hi) {
  constexpr int kBins = 256;
  std::vector<double> count(kBins, 0.0);
  const double scale = (kBins - 1) / double(hi - lo);
  for (float f : values) count[static_cast<int>((f - lo) * scale)] += 1.0;
  double total_sum = 0.0;
  for (int i = 0; i < kBins; ++i) total_sum += i * count[i];
  const double total = static_cast<double>(values.size());
  double below = 0.0, below_sum = 0.0, best = -1.0;
  int best_bin = 0;
  for (int i = 0; i < kBins - 1; ++i) {
    below += count[i];
    below_sum += i * count[i];
    const double above = total - below;
    if (below == 0.0 || above == 0.0) continue;
    const double m0 = below_sum / below, m1 = (total_sum - below_sum) / above;
    const double between = below * above * (m0 - m1) * (m0 - m1);
    if (between > best) {
      best = between;
      best_bin = i;
    }
  }
  return static_cast<float>(lo + (best_bin + 0.5) / scale);
}

}  // namespace

HeadExtent FindHead(const MirrorLevel& level) {
  HeadExtent head;
  const std::vector<float>& all = level.intensity;
  const auto [lo_it, hi_it] = std::minmax_element(all.begin(), all.end());
  if (!(*hi_it > *lo_it)) {
    head.refusal = "every voxel holds the same value: there is no head in this volume";
    return head;
  }
  // About 256k values are plenty for a histogram.
  const size_t step = std::max<size_t>(1, all.size() / 262144);
  std::vector<float> sparse;
  sparse.reserve(all.size() / step + 1);
  for (size_t i = 0; i < all.size(); i += step) sparse.push_back(all[i]);
  head.threshold = TwoClassThreshold(sparse, *lo_it, *hi_it);

  const int* size = level.size;
  const int64_t stride[3] = {1, size[0], int64_t(size[0]) * size[1]};
  const std::vector<float>& v = level.intensity;
  auto in_head = [&](int64_t at) { return v[at] > head.threshold; };
  int64_t inside = 0, interior = 0;
  double sum[3] = {0, 0, 0};
  int64_t at = 0;
  for (int z = 0; z < size[2]; ++z)
    for (int y = 0; y < size[1]; ++y)
      for (int x = 0; x < size[0]; ++x, ++at) {
        if (!in_head(at)) continue;
        ++inside;
        const int c[3] = {x, y, z};
        bool enclosed = true;
        for (int i = 0; i < 3 && enclosed; ++i)
          enclosed =
              c[i] > 0 && c[i] + 1 < size[i] && in_head(at - stride[i]) && in_head(at + stride[i]);
        if (enclosed) ++interior;
        for (int i = 0; i < 3; ++i) sum[i] += level.origin_mm[i] + c[i] * level.voxel_mm[i];
      }
  if (inside < kMinHeadVoxels || inside < kMinHeadShare * double(v.size())) {
    head.refusal = "too little of the volume stands out from its background to be a head";
    return head;
  }
  if (interior < kMinInteriorShare * double(inside)) {
    head.refusal = "what stands out from the background is scattered like noise, not a solid head";
    return head;
  }
  for (int i = 0; i < 3; ++i) head.centre_mm[i] = sum[i] / double(inside);
  return head;
}
