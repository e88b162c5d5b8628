#include "marking/open/kept_samples_stretch.h"

#include <algorithm>
#include <cstdint>

namespace {

// Voxels per block: a block's ints stay in cache.
constexpr int kBlockVoxels = 1 << 16;

}  // namespace

std::vector<unsigned char> ByteOfEverySample(const NiftiValueRange& range,
                                             const ValueMapping& mapping,
                                             const ValueStretch& stretch, int bits) {
  if (bits > 16) return {};
  const int patterns = 1 << bits;
  std::vector<uint16_t> wide(patterns);
  std::vector<uint8_t> narrow(bits == 8 ? patterns : 0);
  for (int p = 0; p < patterns; ++p) {
    wide[p] = static_cast<uint16_t>(p);
    if (bits == 8) narrow[p] = static_cast<uint8_t>(p);
  }
  const void* samples = bits == 8 ? static_cast<const void*>(narrow.data()) : wide.data();
  std::vector<int> converted(patterns);
  ConvertNiftiValues(range, mapping, samples, static_cast<size_t>(patterns), converted.data());
  std::vector<unsigned char> byte_of(patterns);
  stretch.Map(converted.data(), patterns, byte_of.data());
  return byte_of;
}

void StretchKeptSamples(const NiftiValueRange& range, int bytes_per_voxel, MarkedVolume* volume,
                        ValueMapping* values) {
  const int64_t count = int64_t{volume->stored.size[0]} * volume->stored.size[1] *
                        volume->stored.size[2];
  *values = range.Mapping();
  ValueStretch stretch(std::max(0, range.Largest()));
  const int bits = 8 * bytes_per_voxel;
  const std::vector<unsigned char> byte_of = ByteOfEverySample(range, *values, stretch, bits);
  std::vector<int> converted(byte_of.empty() ? kBlockVoxels : 0);
  for (int64_t first = 0; first < count; first += kBlockVoxels) {
    const int n = static_cast<int>(std::min<int64_t>(kBlockVoxels, count - first));
    const unsigned char* samples = volume->values + first * bytes_per_voxel;
    // Byte `first` lies at or before the block's own samples, already read.
    unsigned char* out = volume->values + first;
    if (!byte_of.empty()) {
      stretch.Samples(samples, bits, n, byte_of.data(), out);
    } else {
      ConvertNiftiValues(range, *values, samples, static_cast<size_t>(n), converted.data());
      stretch.Ints(converted.data(), n, out);
    }
  }
  stretch.CountsInto(volume);
  ShrinkMarkedValues(volume);
}
