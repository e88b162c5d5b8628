#include "marking/volume/marked_volume.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Where a run of a marked slice goes through the stored values: index i of the run is the
// stored voxel at base + i * step.
struct StoredRun {
  int64_t base;
  int64_t step;
};

StoredRun RunThrough(const MarkedVolume* volume, AxisRun run) {
  const int64_t strides[3] = {1, volume->stored.size[0],
                              int64_t{volume->stored.size[0]} * volume->stored.size[1]};
  const int64_t stride = strides[run.axis];
  if (!run.reversed) return StoredRun{0, stride};
  return StoredRun{(volume->stored.size[run.axis] - 1) * stride, -stride};
}

// One plane of the stored values into a new ncols x nrows image: pixel (c, r) is the voxel at
// base + c * column_step + r * row_step.
Image* Gather(const unsigned char* values, int64_t base, int ncols, int64_t column_step, int nrows,
              int64_t row_step) {
  Image* image = CreateImage(ncols, nrows);
  for (int r = 0; r < nrows; ++r) {
    const unsigned char* row = values + base + r * row_step;
    int* out = image->data + image->row_offset[r];
    if (column_step == 1) {
      for (int c = 0; c < ncols; ++c) out[c] = row[c];
    } else if (column_step == -1) {
      for (int c = 0; c < ncols; ++c) out[c] = row[-c];
    } else {
      for (int c = 0; c < ncols; ++c) out[c] = row[c * column_step];
    }
  }
  return image;
}

// A volume's values are written once, front to back: in pages of 2 MB the system takes one fault
// where it would take 512, which on a virtual machine is most of the time of a fresh buffer.
void AdviseHugePages(void* block, size_t bytes) {
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace

ReadStatus CreateMarkedVolume(StoredSize stored, MarkedVolume** volume, int room_per_voxel) {
  *volume = nullptr;
  const int x = stored.size[0], y = stored.size[1], z = stored.size[2];
  if (x < 1 || y < 1 || z < 1) {
    return ReadStatus::Failed(-1, "Error:Dimensions must be at least 1 in CreateMarkedVolume");
  }
  if (!ElementCountFits(x, y, z)) {
    return ReadStatus::Failed(-1,
                              "Error:Too many elements for a 32-bit count in CreateMarkedVolume");
  }
  const size_t bytes = static_cast<size_t>(x) * y * z * static_cast<size_t>(room_per_voxel);
  auto* record = static_cast<MarkedVolume*>(std::calloc(1, sizeof(MarkedVolume)));
  // Not zero-filled: the readers write every value, and zeroing would touch each page twice.
  auto* values =
      bytes <= AllocationLimitBytes() ? static_cast<unsigned char*>(std::malloc(bytes)) : nullptr;
  if (record == nullptr || values == nullptr) {
    std::free(record);
    std::free(values);
    return ReadStatus::Failed(-1, "Error:Cannot allocate memory space in CreateMarkedVolume");
  }
  AdviseHugePages(values, bytes);
  record->values = values;
  record->stored = stored;
  record->dx = record->dy = record->dz = 1.0f;
  SetMarkedSliceAxes(record, SagittalSliceAxes());
  *volume = record;
  return ReadStatus::Ok();
}

void ShrinkMarkedValues(MarkedVolume* volume) {
  const size_t count =
      static_cast<size_t>(volume->stored.size[0]) * volume->stored.size[1] * volume->stored.size[2];
  // Shrinking in place cannot fail in practice; should it, the larger block is kept.
  if (auto* shrunk = static_cast<unsigned char*>(std::realloc(volume->values, count)))
    volume->values = shrunk;
}

void DestroyMarkedVolume(MarkedVolume*& volume) {
  if (volume == nullptr) return;
  std::free(volume->values);
  std::free(volume);
  volume = nullptr;
}

void SetMarkedSliceAxes(MarkedVolume* volume, SliceAxes axes) {
  volume->axes = axes;
  volume->xsize = SliceRows(axes, volume->stored);
  volume->ysize = SliceCount(axes, volume->stored);
  volume->zsize = SliceColumns(axes, volume->stored);
}

void CountMarkedValues(MarkedVolume* volume) {
  // Four tables, so that runs of equal values do not wait on one counter.
  int64_t counts[4][256] = {};
  const int64_t n =
      int64_t{volume->stored.size[0]} * volume->stored.size[1] * volume->stored.size[2];
  const unsigned char* v = volume->values;
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    ++counts[0][v[i]];
    ++counts[1][v[i + 1]];
    ++counts[2][v[i + 2]];
    ++counts[3][v[i + 3]];
  }
  for (; i < n; ++i) ++counts[0][v[i]];
  for (int b = 0; b < 256; ++b) {
    volume->counts[b] = counts[0][b] + counts[1][b] + counts[2][b] + counts[3][b];
  }
}

int MarkedVoxel(const MarkedVolume* volume, int x, int y, int z) {
  const StoredRun column = RunThrough(volume, volume->axes.column);
  const StoredRun row = RunThrough(volume, volume->axes.row);
  const StoredRun slice = RunThrough(volume, volume->axes.slice);
  return volume->values[column.base + row.base + slice.base + z * column.step + x * row.step +
                        y * slice.step];
}

Image* MarkedSlice(const MarkedVolume* volume, int y) {
  const StoredRun column = RunThrough(volume, volume->axes.column);
  const StoredRun row = RunThrough(volume, volume->axes.row);
  const StoredRun slice = RunThrough(volume, volume->axes.slice);
  return Gather(volume->values, column.base + row.base + slice.base + y * slice.step, volume->zsize,
                column.step, volume->xsize, row.step);
}

Image* MarkedRangePreview(const MarkedVolume* volume) {
  const int z = static_cast<int>(0.45 * volume->zsize);
  const StoredRun column = RunThrough(volume, volume->axes.column);
  const StoredRun row = RunThrough(volume, volume->axes.row);
  const StoredRun slice = RunThrough(volume, volume->axes.slice);
  // Its columns run along the marked rows and its rows along the slices.
  return Gather(volume->values, column.base + row.base + slice.base + z * column.step,
                volume->xsize, row.step, volume->ysize, slice.step);
}

int MarkedRobustMaximum(const MarkedVolume* volume, double fraction) {
  if (!(fraction > 0.0)) fraction = 0.0;  // also catches NaN
  if (fraction > 1.0) fraction = 1.0;
  // The same product, in the same order and with the same sizes, as over the re-sliced volume,
  // so that the count rounds alike.
  double remaining = static_cast<int64_t>(volume->xsize * fraction * volume->ysize * volume->zsize);
  int i = 255;
  while (i > 0 && volume->counts[i] == 0) --i;  // the largest value present
  while (remaining > 0) {
    const double count = static_cast<double>(volume->counts[i]);
    if (count >= remaining) break;
    remaining -= count;
    if (i == 0) break;
    --i;
  }
  return i;
}
