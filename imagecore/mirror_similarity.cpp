#include "imagecore/mirror_similarity.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "imagecore/two_halves.h"

namespace {

// A well-mixed 32-bit hash of a voxel index: the fixed pseudo-random choice of points.
uint32_t Mix(uint64_t i) {
  i ^= i >> 33;
  i *= 0xff51afd7ed558ccdULL;
  i ^= i >> 33;
  i *= 0xc4ceb9fe1a85ec53ULL;
  i ^= i >> 33;
  return static_cast<uint32_t>(i);
}

// Points are chosen in runs of this many neighbours along x, whose mirror images share the cache
// lines they are read from: several times faster on a large level than points one by one.
constexpr int64_t kRun = 8;
// Below this many points a comparison is quicker on one core than the start of a thread.
constexpr int64_t kSplitPoints = 12000;

// Trilinear reads of a level's edges at a position inside its grid (0 <= q[i] <= size[i] - 1).
class EdgeReader {
 public:
  explicit EdgeReader(const MirrorLevel& level)
      : e_(level.edges.data()),
        last_pair_{std::max(level.size[0] - 2, 0), std::max(level.size[1] - 2, 0),
                   std::max(level.size[2] - 2, 0)},
        sy_(level.size[0]),
        sz_(int64_t(level.size[0]) * level.size[1]),
        // The neighbour one voxel up each axis; none along an axis of a single voxel.
        step_{level.size[0] > 1 ? 1 : 0, level.size[1] > 1 ? sy_ : 0, level.size[2] > 1 ? sz_ : 0} {
  }

  // The first of the eight voxels about q, and q's place past it along each axis.
  __attribute__((always_inline)) const float* Base(const float q[3], float f[3]) const {
    int j[3];
    for (int a = 0; a < 3; ++a) {
      // The lower voxel of the pair about q[a]; the last pair for q[a] on the grid's last voxel.
      j[a] = std::min(static_cast<int>(q[a]), last_pair_[a]);
      f[a] = q[a] - static_cast<float>(j[a]);
    }
    return e_ + j[0] + j[1] * sy_ + j[2] * sz_;
  }
  const int64_t* step() const { return step_; }

  __attribute__((always_inline)) float At(const float q[3]) const {
    float f[3];
    const float* b = Base(q, f);
    const int64_t* s = step_;
    const float x00 = b[0] + f[0] * (b[s[0]] - b[0]);
    const float x10 = b[s[1]] + f[0] * (b[s[1] + s[0]] - b[s[1]]);
    const float x01 = b[s[2]] + f[0] * (b[s[2] + s[0]] - b[s[2]]);
    const float x11 = b[s[2] + s[1]] + f[0] * (b[s[2] + s[1] + s[0]] - b[s[2] + s[1]]);
    const float y0 = x00 + f[1] * (x10 - x00), y1 = x01 + f[1] * (x11 - x01);
    return y0 + f[2] * (y1 - y0);
  }

 private:
  const float* e_;
  int last_pair_[3];
  int64_t sy_, sz_;
  int64_t step_[3];
};

}  // namespace

MmPlane VoxelPlaneInMm(const double normal[3], double offset, const double voxel_mm[3]) {
  // n . v = offset with v = p / voxel_mm is (n / voxel_mm) . p = offset.
  MmPlane plane;
  double length = 0;
  for (int i = 0; i < 3; ++i) {
    plane.normal[i] = normal[i] / voxel_mm[i];
    length += plane.normal[i] * plane.normal[i];
  }
  length = std::sqrt(length);
  for (double& n : plane.normal) n /= length;
  plane.offset = offset / length;
  return plane;
}

void MmPlaneInVoxels(const MmPlane& plane, const double voxel_mm[3], double normal[3],
                     double* offset) {
  double length = 0;
  for (int i = 0; i < 3; ++i) {
    normal[i] = plane.normal[i] * voxel_mm[i];
    length += normal[i] * normal[i];
  }
  length = std::sqrt(length);
  for (int i = 0; i < 3; ++i) normal[i] /= length;
  *offset = plane.offset / length;
}

MirrorComparison::MirrorComparison(const MirrorLevel& level, float head_threshold,
                                   int64_t max_points)
    : level_(level) {
  const float threshold = 0.5f * head_threshold;
  const std::vector<float>& v = level.intensity;
  int64_t inside = 0;
  for (float f : v) inside += f > threshold;
  const double share = inside > max_points ? double(max_points) / double(inside) : 1.0;
  const uint64_t below = static_cast<uint64_t>(share * 4294967296.0);
  const int* size = level.size;
  const EdgeReader edges(level);
  const int64_t count = static_cast<int64_t>(v.size()), plane = int64_t(size[0]) * size[1];
  for (int64_t run = 0; run < count; run += kRun) {
    if (share < 1.0 && Mix(run / kRun) >= below) continue;
    for (int64_t at = run; at < std::min(run + kRun, count); ++at) {
      if (!(v[at] > threshold)) continue;
      // Each point lies at a pseudo-random place within its voxel and reads the edges there as
      // its mirror image does: were the points at voxel centres, reflections that land on voxel
      // centres too (a plane along the grid) would read unblurred values and win.
      const uint32_t h = Mix(uint64_t(at) + 0x9e3779b97f4a7c15ULL);
      float q[3] = {float(at % size[0]), float(at / size[0] % size[1]), float(at / plane)};
      for (int a = 0; a < 3; ++a) {
        const float jitter = float((h >> (10 * a)) & 1023) / 1024.0f - 0.5f;
        q[a] = std::clamp(q[a] + jitter, 0.0f, float(size[a] - 1));
      }
      at_.insert(at_.end(), {q[0], q[1], q[2]});
      edge_.push_back(edges.At(q));
    }
  }
  double mean = 0;
  for (float e : edge_) mean += e;
  if (!edge_.empty()) mean /= double(edge_.size());
  double squares = 0;
  for (float& e : edge_) {
    e = static_cast<float>(e - mean);
    squares += double(e) * e;
  }
  edge_spread_ = std::sqrt(squares);
}

double MirrorComparison::Similarity(const MmPlane& plane) const {
  const size_t n = edge_.size();
  if (n < 2 || !(edge_spread_ > 0)) return 0.0;
  // The reflection in the level's voxels v: t = w . v + k is the signed distance from the plane
  // (mm), and the mirror image is v - t * c.
  const double* s = level_.voxel_mm;
  const double* o = level_.origin_mm;
  const double* nm = plane.normal;
  const double k = nm[0] * o[0] + nm[1] * o[1] + nm[2] * o[2] - plane.offset;
  const float w[3] = {float(nm[0] * s[0]), float(nm[1] * s[1]), float(nm[2] * s[2])};
  const float c[3] = {float(2 * nm[0] / s[0]), float(2 * nm[1] / s[1]), float(2 * nm[2] / s[2])};
  const int* size = level_.size;
  const float top[3] = {float(size[0] - 1), float(size[1] - 1), float(size[2] - 1)};
  const EdgeReader edges(level_);
  const int64_t* step = edges.step();
  auto mirror = [&](const float* a, float q[3]) {
    const float t = w[0] * a[0] + w[1] * a[1] + w[2] * a[2] + float(k);
    for (int i = 0; i < 3; ++i) q[i] = a[i] - t * c[i];
  };
  // The voxels that a point a little ahead will read are asked for early, so that the wait for
  // memory overlaps the work on the points before it (every fourth point: a run shares them).
  constexpr size_t kAhead = 16;
  auto prefetch = [&](const float* a) {
    float q[3];
    mirror(a, q);
    for (int i = 0; i < 3; ++i) q[i] = std::clamp(q[i], 0.0f, top[i]);
    float unused[3];
    const float* b = edges.Base(q, unused);
    __builtin_prefetch(b);
    __builtin_prefetch(b + step[1]);
    __builtin_prefetch(b + step[2]);
    __builtin_prefetch(b + step[1] + step[2]);
  };

  // The points' mirror images, or NaN for one outside the grid (0 there adds nothing to the sums).
  auto mirrored_at = [&](size_t i) {
    const float* p = at_.data() + 3 * i;
    float q[3];
    mirror(p, q);
    if (q[0] < 0 || q[1] < 0 || q[2] < 0 || q[0] > top[0] || q[1] > top[1] || q[2] > top[2])
      return std::numeric_limits<float>::quiet_NaN();
    return edges.At(q);
  };
  double sum = 0, squares = 0, cross = 0;
  auto add = [&](size_t i, float value) {
    if (std::isnan(value)) return;
    const double mirrored = value;
    sum += mirrored;
    squares += mirrored * mirrored;
    cross += mirrored * edge_[i];
  };
  // The first half is summed as it is read; the second is read on the other core into a buffer
  // and summed after it, in the same order: the sums are those of one pass on one core.
  std::vector<float> later;
  SplitInTwo(static_cast<int64_t>(n), kSplitPoints, [&](int half, int64_t begin, int64_t end) {
    const size_t first = static_cast<size_t>(begin), last = static_cast<size_t>(end);
    if (half == 1) later.resize(last - first);
    for (size_t i = first; i < last; ++i) {
      if (i + kAhead < last && (i & 3) == 0) prefetch(at_.data() + 3 * (i + kAhead));
      const float value = mirrored_at(i);
      if (half == 0)
        add(i, value);
      else
        later[i - first] = value;
    }
  });
  for (size_t i = n / 2; i < n; ++i) add(i, later[i - n / 2]);
  // edge_ has mean 0, so the cross sum needs no correction for the mirrored values' mean.
  const double spread = squares - sum * sum / double(n);
  if (!(spread > 0)) return 0.0;
  return std::clamp(cross / (edge_spread_ * std::sqrt(spread)), 0.0, 1.0);
}
