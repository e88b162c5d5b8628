#include "imagecore/head_extent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imagecore/stored_samples.h"
#include "imagecore/two_halves.h"

namespace {

// A head fills at least this share of its volume's voxels...
constexpr double kMinHeadShare = 0.01;
// ...and at least this many voxels...
constexpr int64_t kMinHeadVoxels = 512;
// ...of which at least this share have all six neighbours in the head too. Real heads, with noise
// or without, and the phantoms measure over 0.7; noise above the threshold here and there, 0.02.
constexpr double kMinInteriorShare = 0.25;
// Below this many samples a pass is quicker on one core than the start of a thread.
constexpr int64_t kSplitSamples = 1 << 20;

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

// FindHead over the samples of one type.
template <typename Sample>
HeadExtent FindHeadIn(const Sample* data, const VolumeSamples& volume) {
  HeadExtent head;
  const int* size = volume.size;
  const int64_t count = int64_t(size[0]) * size[1] * size[2];
  // The extremes of each half of the samples, on its own core, then of both.
  Sample lowest[2] = {data[0], data[0]}, highest[2] = {data[0], data[0]};
  SplitInTwo(count, kSplitSamples, [&](int half, int64_t begin, int64_t end) {
    if (begin == end) return;
    const auto [lo_it, hi_it] = std::minmax_element(data + begin, data + end);
    lowest[half] = *lo_it;
    highest[half] = *hi_it;
  });
  const float lo = static_cast<float>(std::min(lowest[0], lowest[1]));
  const float hi = static_cast<float>(std::max(highest[0], highest[1]));
  if (!(hi > lo)) {
    head.refusal = "every voxel holds the same value: there is no head in this volume";
    return head;
  }
  // About 256k values are plenty for a histogram.
  const int64_t every = std::max<int64_t>(1, count / 262144);
  std::vector<float> sparse;
  sparse.reserve(count / every + 1);
  for (int64_t i = 0; i < count; i += every) sparse.push_back(static_cast<float>(data[i]));
  head.threshold = TwoClassThreshold(sparse, lo, hi);

  // The voxels of a lattice of every `step`-th voxel along each axis, about 2 million in all, tell
  // the head's share, shape and place well enough; neighbours are the lattice's.
  const int step = std::max(1, static_cast<int>(std::ceil(std::cbrt(double(count) / 2e6))));
  const int64_t stride[3] = {step, int64_t(step) * size[0], int64_t(step) * size[0] * size[1]};
  auto in_head = [&](int64_t at) { return static_cast<float>(data[at]) > head.threshold; };
  int64_t looked_at = 0, inside = 0, interior = 0;
  double sum[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    head.low[i] = size[i] - 1;
    head.high[i] = 0;
  }
  for (int z = 0; z < size[2]; z += step)
    for (int y = 0; y < size[1]; y += step)
      for (int x = 0; x < size[0]; x += step) {
        ++looked_at;
        const int64_t at = x + (int64_t(z) * size[1] + y) * size[0];
        if (!in_head(at)) continue;
        ++inside;
        const int c[3] = {x, y, z};
        bool enclosed = true;
        for (int i = 0; i < 3 && enclosed; ++i)
          enclosed = c[i] >= step && c[i] + step < size[i] && in_head(at - stride[i]) &&
                     in_head(at + stride[i]);
        if (enclosed) ++interior;
        for (int i = 0; i < 3; ++i) {
          sum[i] += c[i] * volume.voxel_mm[i];
          head.low[i] = std::min(head.low[i], c[i]);
          head.high[i] = std::max(head.high[i], std::min(c[i] + step - 1, size[i] - 1));
        }
      }
  if (inside * int64_t(step) * step * step < kMinHeadVoxels ||
      inside < kMinHeadShare * double(looked_at)) {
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

}  // namespace

HeadExtent FindHead(const VolumeSamples& volume) {
  HeadExtent head;
  WithStoredSamples(volume, [&](auto data) { head = FindHeadIn(data, volume); });
  return head;
}
