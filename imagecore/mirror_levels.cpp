#include "imagecore/mirror_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imagecore/stored_samples.h"
#include "imagecore/two_halves.h"

namespace {

constexpr int kMinAcross = 4;  // voxels along every axis of every level
// Below this many voxels a pass over a level is quicker on one core than the start of a thread.
constexpr int64_t kSplitVoxels = 1 << 18;

// The least count of parts worth sharing between the two cores, for a pass over `voxels`.
int64_t SplitFrom(size_t voxels) {
  return int64_t(voxels) >= kSplitVoxels ? 2 : INT64_MAX;
}

int64_t VoxelCount(const int size[3]) {
  return int64_t(size[0]) * size[1] * size[2];
}

// The level of boxes of `factor` over voxels low[i]..low[i]+count[i]-1 of a grid of `voxel_mm`,
// whose voxel 0 lies at `origin_mm`; its intensities zero.
MirrorLevel BoxGeometry(const int low[3], const int count[3], const double voxel_mm[3],
                        const double origin_mm[3], const int factor[3]) {
  MirrorLevel level;
  for (int i = 0; i < 3; ++i) {
    level.size[i] = (count[i] + factor[i] - 1) / factor[i];
    level.voxel_mm[i] = voxel_mm[i] * factor[i];
    // A whole box's centre; the last box, when cut short, is taken to lie there all the same.
    level.origin_mm[i] = origin_mm[i] + (low[i] + 0.5 * (factor[i] - 1)) * voxel_mm[i];
  }
  level.intensity.assign(VoxelCount(level.size), 0.0f);
  return level;
}

// Averages the boxes of level->size over voxels low[i]..low[i]+count[i]-1 of `data`, a grid of
// `size` voxels, x fastest, into level->intensity.
template <typename Sample>
void AverageBoxes(const Sample* data, const int size[3], const int low[3], const int count[3],
                  const int factor[3], MirrorLevel* level) {
  const int64_t plane = int64_t(size[0]) * size[1];
  const int64_t out_plane = int64_t(level->size[0]) * level->size[1];
  const int64_t split_from = SplitFrom(level->intensity.size());
  if (factor[0] * factor[1] * factor[2] == 1) {  // each box one sample
    SplitInTwo(count[2], split_from, [&](int, int64_t first, int64_t last) {
      float* out = level->intensity.data() + first * out_plane;
      for (int64_t z = low[2] + first; z < low[2] + last; ++z)
        for (int y = low[1]; y < low[1] + count[1]; ++y) {
          const Sample* row = data + z * plane + int64_t(y) * size[0] + low[0];
          for (int x = 0; x < count[0]; ++x) *out++ = static_cast<float>(row[x]);
        }
    });
    return;
  }
  std::vector<int> to_x(count[0]);
  for (int x = 0; x < count[0]; ++x) to_x[x] = x / factor[0];
  // How many samples each box along one axis holds.
  auto held = [&](int axis, int j) {
    return std::min(factor[axis], count[axis] - j * factor[axis]);
  };
  std::vector<float> x_share(level->size[0]);
  for (int x = 0; x < level->size[0]; ++x) x_share[x] = 1.0f / static_cast<float>(held(0, x));
  // Each core takes whole planes of boxes, so that every box is summed in the same order as on
  // one.
  SplitInTwo(level->size[2], split_from, [&](int, int64_t first, int64_t last) {
    float* out = level->intensity.data();
    for (int64_t z = first * factor[2]; z < std::min<int64_t>(last * factor[2], count[2]); ++z) {
      for (int y = 0; y < count[1]; ++y) {
        const Sample* row = data + (low[2] + z) * plane + int64_t(low[1] + y) * size[0] + low[0];
        float* sums = out + (z / factor[2]) * out_plane + int64_t(y / factor[1]) * level->size[0];
        for (int x = 0; x < count[0]; ++x) sums[to_x[x]] += static_cast<float>(row[x]);
      }
    }
    out += first * out_plane;
    for (int64_t z = first; z < last; ++z)
      for (int y = 0; y < level->size[1]; ++y) {
        const float yz_share = 1.0f / static_cast<float>(held(1, y) * held(2, int(z)));
        for (int x = 0; x < level->size[0]; ++x) *out++ *= yz_share * x_share[x];
      }
  });
}

// One pass of [1 2 1] / 4 along `axis` over every line of `v`, the border continued by its last
// voxel. Lines along y and z are smoothed a whole row or plane at a time, in memory order.
void SmoothAlong(std::vector<float>& v, const int size[3], int axis) {
  const int length = size[axis];
  if (length < 2) return;
  // Every line is smoothed on its own: the lines are shared between the two cores.
  if (axis == 0) {
    const int64_t lines = static_cast<int64_t>(v.size()) / length;
    SplitInTwo(lines, SplitFrom(v.size()), [&](int, int64_t begin, int64_t end) {
      std::vector<float> line(length);
      for (int64_t l = begin; l < end; ++l) {
        float* p = v.data() + l * length;
        std::copy(p, p + length, line.begin());
        for (int i = 0; i < length; ++i) {
          const float before = line[std::max(i - 1, 0)], after = line[std::min(i + 1, length - 1)];
          p[i] = 0.25f * (before + 2.0f * line[i] + after);
        }
      }
    });
    return;
  }
  // Runs of `run` voxels, `length` of them one after the other, in blocks of `blocks`: split by
  // blocks along y, by the part of the run along z (a single block).
  const int64_t run = axis == 1 ? size[0] : int64_t(size[0]) * size[1];
  const int64_t blocks = axis == 1 ? size[2] : 1;
  auto smooth = [&](int64_t first_block, int64_t last_block, int64_t from, int64_t to) {
    std::vector<float> previous(to - from), current(to - from);
    for (int64_t b = first_block; b < last_block; ++b) {
      float* block = v.data() + b * run * length + from;
      std::copy(block, block + (to - from), previous.begin());
      for (int i = 0; i < length; ++i) {
        float* p = block + i * run;
        std::copy(p, p + (to - from), current.begin());
        const float* after = i + 1 < length ? p + run : current.data();
        for (int64_t k = 0; k < to - from; ++k)
          p[k] = 0.25f * (previous[k] + 2.0f * current[k] + after[k]);
        previous.swap(current);
      }
    }
  };
  if (axis == 1)
    SplitInTwo(blocks, SplitFrom(v.size()),
               [&](int, int64_t begin, int64_t end) { smooth(begin, end, 0, run); });
  else
    SplitInTwo(run, SplitFrom(v.size()),
               [&](int, int64_t begin, int64_t end) { smooth(0, 1, begin, end); });
}

}  // namespace

int BoxFactor(double voxel_mm, double target_mm) {
  // Far beyond any volume's size, and safe to round (an absurd voxel size gives an absurd ratio).
  constexpr double kLargest = 1 << 20;
  const double ratio = target_mm / voxel_mm;
  if (!(ratio < kLargest)) return static_cast<int>(kLargest);
  return std::max(1, static_cast<int>(std::lround(ratio)));
}

MirrorLevel AverageLevelBoxes(const MirrorLevel& finer, const int factor[3]) {
  const int low[3] = {0, 0, 0};
  MirrorLevel level = BoxGeometry(low, finer.size, finer.voxel_mm, finer.origin_mm, factor);
  AverageBoxes(finer.intensity.data(), finer.size, low, finer.size, factor, &level);
  return level;
}

void ComputeEdges(MirrorLevel* level, float contrast_floor) {
  const int* size = level->size;
  // An axis of voxels much thicker than the others (thick slices) is left as it is: its voxels
  // are blurred enough already, and more would only widen the plane's peak along it.
  const double finest = std::min({level->voxel_mm[0], level->voxel_mm[1], level->voxel_mm[2]});
  for (int axis = 0; axis < 3; ++axis)
    if (level->voxel_mm[axis] < 1.5 * finest) SmoothAlong(level->intensity, size, axis);
  const float* v = level->intensity.data();
  level->edges.assign(level->intensity.size(), 0.0f);
  float half_per_mm[3];
  for (int i = 0; i < 3; ++i) half_per_mm[i] = static_cast<float>(0.5 / level->voxel_mm[i]);
  const int nx = size[0];
  const int64_t plane = int64_t(nx) * size[1];
  auto scale = [contrast_floor](float intensity) {
    return contrast_floor > 0 ? 1.0f / (intensity + contrast_floor) : 1.0f;
  };
  // The border continues its last voxel: a difference there is one-sided. Each core takes its
  // planes.
  SplitInTwo(size[2], SplitFrom(level->edges.size()), [&](int, int64_t first, int64_t last) {
    for (int z = static_cast<int>(first); z < last; ++z)
      for (int y = 0; y < size[1]; ++y) {
        const int64_t row = z * plane + int64_t(y) * nx;
        const float* here = v + row;
        const float* down_y = v + row - (y > 0 ? nx : 0);
        const float* up_y = v + row + (y + 1 < size[1] ? nx : 0);
        const float* down_z = v + row - (z > 0 ? plane : 0);
        const float* up_z = v + row + (z + 1 < size[2] ? plane : 0);
        float* out = level->edges.data() + row;
        for (int x = 0; x < nx; ++x) {
          const float gx =
              (here[std::min(x + 1, nx - 1)] - here[std::max(x - 1, 0)]) * half_per_mm[0];
          const float gy = (up_y[x] - down_y[x]) * half_per_mm[1];
          const float gz = (up_z[x] - down_z[x]) * half_per_mm[2];
          out[x] = std::sqrt(gx * gx + gy * gy + gz * gz) * scale(here[x]);
        }
      }
  });
}

MirrorLevel FinestMirrorLevel(const VolumeSamples& volume, const int low[3], const int high[3],
                              double finest_mm, double max_voxels) {
  int factor[3], count[3];
  for (int i = 0; i < 3; ++i) count[i] = high[i] - low[i] + 1;
  for (double target = finest_mm;; target *= 1.25) {
    int size[3];
    for (int i = 0; i < 3; ++i) {
      factor[i] =
          std::min(BoxFactor(volume.voxel_mm[i], target), std::max(1, count[i] / kMinAcross));
      size[i] = (count[i] + factor[i] - 1) / factor[i];
    }
    if (double(VoxelCount(size)) <= max_voxels) break;
  }
  const double origin[3] = {0, 0, 0};
  MirrorLevel level = BoxGeometry(low, count, volume.voxel_mm, origin, factor);
  WithStoredSamples(
      volume, [&](auto data) { AverageBoxes(data, volume.size, low, count, factor, &level); });
  return level;
}

void AddCoarserLevels(std::vector<MirrorLevel>* levels, int left_right_axis) {
  constexpr double kCoarsestMm = 8.0;
  constexpr int kMinLeftRight = 16;  // voxels across the left-right axis on the coarsest level
  // Voxels of twice the finest level's smallest voxel size, then twice that, and so on.
  const double* finest = levels->front().voxel_mm;
  const double smallest = std::min({finest[0], finest[1], finest[2]});
  for (double target = 2.0 * smallest; target <= kCoarsestMm * 1.01; target *= 2.0) {
    const MirrorLevel& finer = levels->back();
    int factor[3];
    bool coarser = false;
    for (int i = 0; i < 3; ++i) {
      factor[i] =
          std::min(BoxFactor(finer.voxel_mm[i], target), std::max(1, finer.size[i] / kMinAcross));
      coarser = coarser || factor[i] > 1;
    }
    if (!coarser) continue;
    const int lr_size =
        (finer.size[left_right_axis] + factor[left_right_axis] - 1) / factor[left_right_axis];
    if (lr_size < kMinLeftRight) break;
    levels->push_back(AverageLevelBoxes(finer, factor));
  }
}
