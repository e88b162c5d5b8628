/*
 * Turns raw samples kept in the marked volume into stretched bytes in place, block by block. For
 * 8- or 16-bit samples the constructor builds the byte of every possible bit pattern once, and
 * Block then only looks samples up. Wider samples are converted to ints one block at a time.
 * StretchKeptSamples walks the blocks in order, then takes the counts and shrinks the values to
 * one byte a voxel.
 */
#include "marking/open/kept_samples_stretch.h"

#include <algorithm>
#include <cstdint>

namespace {

// The byte of every bit pattern a sample of 8 or 16 bits can hold, by the conversion and the
// stretch; empty for wider samples.
std::vector<unsigned char> ByteOfEverySample(const NiftiValueRange& range,
                                             const ValueMapping& mapping,
                                             const ValueStretch& stretch, int bits) {
  if (bits > 16) return {};
  // For 16 bits this is 65536 patterns, each converted once instead of once per voxel.
  const int patterns = 1 << bits;
  std::vector<uint16_t> wide(patterns);
  // The patterns are fed to the conversion at the samples' own width, so 8-bit samples need their
  // own byte array.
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

}  // namespace

// A negative largest value stretches from 0. The int buffer is sized only when there is no table.
SampleBlockStretch::SampleBlockStretch(const NiftiValueRange& range, int bytes_per_voxel)
    : range_(range),
      values_(range.Mapping()),
      stretch_(std::max(0, range.Largest())),
      bits_(8 * bytes_per_voxel),
      byte_of_(ByteOfEverySample(range, values_, stretch_, bits_)),
      converted_(byte_of_.empty() ? kBlockVoxels : 0) {}

void SampleBlockStretch::Block(const unsigned char* samples, int n, unsigned char* out) {
  if (!byte_of_.empty()) {
    stretch_.Samples(samples, bits_, n, byte_of_.data(), out);
  } else {
    ConvertNiftiValues(range_, values_, samples, static_cast<size_t>(n), converted_.data());
    stretch_.Ints(converted_.data(), n, out);
  }
}

void StretchKeptSamples(const NiftiValueRange& range, int bytes_per_voxel, MarkedVolume* volume,
                        ValueMapping* values) {
  const int64_t count = int64_t{volume->stored.size[0]} * volume->stored.size[1] *
                        volume->stored.size[2];
  SampleBlockStretch stretch(range, bytes_per_voxel);
  constexpr int kBlock = SampleBlockStretch::kBlockVoxels;
  for (int64_t first = 0; first < count; first += kBlock) {
    // The last block may be short. For example, 70000 voxels give a first block of 65536 and a
    // second of 4464.
    const int n = static_cast<int>(std::min<int64_t>(kBlock, count - first));
    // Byte `first` lies at or before the block's own samples, already read.
    stretch.Block(volume->values + first * bytes_per_voxel, n, volume->values + first);
  }
  // Counted before the room is shrunk, while the values are still in place.
  stretch.CountsInto(volume);
  *values = stretch.values();
  ShrinkMarkedValues(volume);
}
