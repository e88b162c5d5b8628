#pragma once
// Stored samples turned into the marked volume's stretched bytes, block by block, once the first
// pass of a read has gathered their range: each sample converted by the value rule and stretched
// by the open's stretch, and every byte counted.
#include <vector>

#include "import/nifti_values.h"
#include "marking/open/value_stretch.h"
#include "marking/volume/marked_volume.h"

class SampleBlockStretch {
 public:
  // Voxels per block: a block's ints stay in cache.
  static constexpr int kBlockVoxels = 1 << 16;

  // For samples of `bytes_per_voxel` every one of which was added to `range` (which must outlive
  // this).
  SampleBlockStretch(const NiftiValueRange& range, int bytes_per_voxel);

  // How the rule converts the samples.
  const ValueMapping& values() const { return values_; }
  // Writes the stretched bytes of the `n` (at most kBlockVoxels) samples at `samples` (this
  // machine's byte order) to out[0..n-1]; `out` may lie at or before `samples`, in the same room.
  void Block(const unsigned char* samples, int n, unsigned char* out);
  // Puts the counts of every byte written into volume->counts.
  void CountsInto(MarkedVolume* volume) const { stretch_.CountsInto(volume); }

 private:
  const NiftiValueRange& range_;
  ValueMapping values_;
  ValueStretch stretch_;
  int bits_;
  // For samples of 8 or 16 bits, the byte of every bit pattern they can hold; empty for wider
  // samples, which are converted a block at a time into converted_.
  std::vector<unsigned char> byte_of_;
  std::vector<int> converted_;
};

// Turns the samples of `bytes_per_voxel` kept in volume->values (this machine's byte order; every
// one already added to `range`) into stretched bytes, counts them and gives back the room beyond
// one byte a voxel. *values says how the rule converted them.
void StretchKeptSamples(const NiftiValueRange& range, int bytes_per_voxel, MarkedVolume* volume,
                        ValueMapping* values);
