#include "imagecore/mirror_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

int64_t VoxelCount(const int size[3]) {
  return int64_t(size[0]) * size[1] * size[2];
}

// The level's geometry for boxes of `factor` over a grid of `size` voxels of `voxel_mm`, whose
// voxel 0 lies at `origin_mm`.
MirrorLevel BoxGeometry(const int size[3], const double voxel_mm[3], const double origin_mm[3],
                        const int factor[3]) {
  MirrorLevel level;
  for (int i = 0; i < 3; ++i) {
    level.size[i] = (size[i] + factor[i] - 1) / factor[i];
    level.voxel_mm[i] = voxel_mm[i] * factor[i];
    // A whole box's centre; the last box, when cut short, is taken to lie there all the same.
    level.origin_mm[i] = origin_mm[i] + 0.5 * (factor[i] - 1) * voxel_mm[i];
  }
  level.intensity.assign(VoxelCount(level.size), 0.0f);
  return level;
}

// Sums the samples of each box into level->intensity, then divides by how many each box holds.
template <typename Read>
void AverageBoxes(const int size[3], const int factor[3], Read read, MirrorLevel* level) {
  std::vector<int> to_x(size[0]);
  for (int x = 0; x < size[0]; ++x) to_x[x] = x / factor[0];
  const int64_t out_plane = int64_t(level->size[0]) * level->size[1];
  int64_t in = 0;
  for (int z = 0; z < size[2]; ++z) {
    for (int y = 0; y < size[1]; ++y) {
      float* row = level->intensity.data() + (z / factor[2]) * out_plane +
                   int64_t(y / factor[1]) * level->size[0];
      for (int x = 0; x < size[0]; ++x, ++in) row[to_x[x]] += read(in);
    }
  }
  // How many samples each box along one axis holds.
  auto held = [&](int axis, int j) {
    return std::min(factor[axis], size[axis] - j * factor[axis]);
  };
  int64_t out = 0;
  for (int z = 0; z < level->size[2]; ++z)
    for (int y = 0; y < level->size[1]; ++y) {
      const int yz = held(1, y) * held(2, z);
      for (int x = 0; x < level->size[0]; ++x, ++out)
        level->intensity[out] /= static_cast<float>(yz * held(0, x));
    }
}

// One pass of [1 2 1] / 4 along `axis` over every line of `v`, the border continued by its last
// voxel. Lines along y and z are smoothed a whole row or plane at a time, in memory order.
void SmoothAlong(std::vector<float>& v, const int size[3], int axis) {
  const int length = size[axis];
  if (length < 2) return;
  if (axis == 0) {
    std::vector<float> line(length);
    for (size_t start = 0; start < v.size(); start += length) {
      float* p = v.data() + start;
      std::copy(p, p + length, line.begin());
      for (int i = 0; i < length; ++i) {
        const float before = line[std::max(i - 1, 0)], after = line[std::min(i + 1, length - 1)];
        p[i] = 0.25f * (before + 2.0f * line[i] + after);
      }
    }
    return;
  }
  // Runs of `run` voxels, `length` of them one after the other, in blocks of `blocks`.
  const int64_t run = axis == 1 ? size[0] : int64_t(size[0]) * size[1];
  const int64_t blocks = axis == 1 ? size[2] : 1;
  std::vector<float> previous(run), current(run);
  for (int64_t b = 0; b < blocks; ++b) {
    float* block = v.data() + b * run * length;
    std::copy(block, block + run, previous.begin());
    for (int i = 0; i < length; ++i) {
      float* p = block + i * run;
      std::copy(p, p + run, current.begin());
      const float* after = i + 1 < length ? p + run : current.data();
      for (int64_t k = 0; k < run; ++k) p[k] = 0.25f * (previous[k] + 2.0f * current[k] + after[k]);
      previous.swap(current);
    }
  }
}

}  // namespace

int BoxFactor(double voxel_mm, double target_mm) {
  // Far beyond any volume's size, and safe to round (an absurd voxel size gives an absurd ratio).
  constexpr double kLargest = 1 << 20;
  const double ratio = target_mm / voxel_mm;
  if (!(ratio < kLargest)) return static_cast<int>(kLargest);
  return std::max(1, static_cast<int>(std::lround(ratio)));
}

MirrorLevel AverageStoredBoxes(const VolumeSamples& volume, const int factor[3]) {
  const double origin[3] = {0, 0, 0};
  MirrorLevel level = BoxGeometry(volume.size, volume.voxel_mm, origin, factor);
  switch (volume.sample_bytes) {
    case 1: {
      const auto* d = static_cast<const unsigned char*>(volume.data);
      AverageBoxes(
          volume.size, factor, [d](int64_t i) { return float(d[i]); }, &level);
      break;
    }
    case 2: {
      const auto* d = static_cast<const unsigned short*>(volume.data);
      AverageBoxes(
          volume.size, factor, [d](int64_t i) { return float(d[i]); }, &level);
      break;
    }
    default: {
      const auto* d = static_cast<const int*>(volume.data);
      AverageBoxes(
          volume.size, factor, [d](int64_t i) { return float(d[i]); }, &level);
      break;
    }
  }
  return level;
}

MirrorLevel AverageLevelBoxes(const MirrorLevel& finer, const int factor[3]) {
  MirrorLevel level = BoxGeometry(finer.size, finer.voxel_mm, finer.origin_mm, factor);
  const float* d = finer.intensity.data();
  AverageBoxes(
      finer.size, factor, [d](int64_t i) { return d[i]; }, &level);
  return level;
}

void ComputeEdges(MirrorLevel* level) {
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
  // The border continues its last voxel: a difference there is one-sided.
  for (int z = 0; z < size[2]; ++z)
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
        out[x] = std::sqrt(gx * gx + gy * gy + gz * gz);
      }
    }
}

std::vector<MirrorLevel> BuildMirrorPyramid(const VolumeSamples& volume, int left_right_axis,
                                            double finest_mm, double max_finest_voxels) {
  constexpr int kMinAcross = 4;  // voxels along every axis of every level
  int factor[3];
  for (double target = finest_mm;; target *= 1.25) {
    int size[3];
    for (int i = 0; i < 3; ++i) {
      factor[i] =
          std::min(BoxFactor(volume.voxel_mm[i], target), std::max(1, volume.size[i] / kMinAcross));
      size[i] = (volume.size[i] + factor[i] - 1) / factor[i];
    }
    if (double(VoxelCount(size)) <= max_finest_voxels) break;
  }
  std::vector<MirrorLevel> levels;
  levels.push_back(AverageStoredBoxes(volume, factor));

  constexpr double kCoarsestMm = 8.0;
  constexpr int kMinLeftRight = 16;  // voxels across the left-right axis on the coarsest level
  for (double target = 2.0 * finest_mm; target <= kCoarsestMm * 1.01; target *= 2.0) {
    const MirrorLevel& finer = levels.back();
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
    levels.push_back(AverageLevelBoxes(finer, factor));
  }
  return levels;
}
