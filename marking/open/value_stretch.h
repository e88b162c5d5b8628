#pragma once
// The open's stretch of a volume's values onto the 0..255 that marking keeps: the values
// 0..maximum mapped by the image core's one stretch rule (LinearStretch3's, 0..maximum onto
// 0..255, values below 0 to 0), each byte counted as it is written.
#include <cstdint>
#include <vector>

#include "imagecore/byte_order.h"
#include "marking/volume/marked_volume.h"

// Value i of little-endian 16-bit values, as the sample conversion writes them. Read in place
// through a type that may alias the byte buffer, so that the loops over them are vectorised.
typedef uint16_t __attribute__((may_alias)) AliasedValue16;
inline uint16_t Value16(const unsigned char* values, int i) {
  const uint16_t v = reinterpret_cast<const AliasedValue16*>(values)[i];
  return kHostIsBigEndian ? SwapBytes16(v) : v;
}

class ValueStretch {
 public:
  // For a volume whose largest value is `maximum` (never below 0).
  explicit ValueStretch(int maximum);

  // Writes the stretched bytes of the n little-endian 16-bit values at `values` (none above the
  // maximum) to out[0..n-1].
  void Values16(const unsigned char* values, int n, unsigned char* out);
  // Writes the stretched bytes of the n values (none above the maximum) to out[0..n-1]; the
  // values may be overwritten.
  void Ints(int* values, int n, unsigned char* out);
  // The same without counting them: for a table of the byte of every value a sample can hold.
  void Map(int* values, int n, unsigned char* out) const;
  // Writes out[i] = byte_of[bit pattern of sample i] for n samples of `bits` (8 or 16) in the
  // host's byte order, whose table byte_of (a byte for each pattern) Map made.
  void Samples(const unsigned char* samples, int bits, int n, const unsigned char* byte_of,
               unsigned char* out);
  // Puts the counts of every byte written into volume->counts.
  void CountsInto(MarkedVolume* volume) const;
  // Adds them to volume->counts: the counts of a volume written in parts by several stretches.
  void AddCountsInto(MarkedVolume* volume) const;

 private:
  // out[i] = table[index(i)] for i < n, each byte counted.
  template <typename Index>
  void Write(const Index& index, int n, const unsigned char* table, unsigned char* out) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
      const unsigned char b0 = table[index(i)];
      const unsigned char b1 = table[index(i + 1)];
      const unsigned char b2 = table[index(i + 2)];
      const unsigned char b3 = table[index(i + 3)];
      out[i] = b0;
      out[i + 1] = b1;
      out[i + 2] = b2;
      out[i + 3] = b3;
      ++counts_[0][b0];
      ++counts_[1][b1];
      ++counts_[2][b2];
      ++counts_[3][b3];
    }
    for (; i < n; ++i) {
      const unsigned char b = table[index(i)];
      out[i] = b;
      ++counts_[0][b];
    }
  }

  int maximum_;
  // The byte of every value below 0 (always 0), then of every value 0..maximum_, while the table
  // stays small enough to be quick.
  std::vector<unsigned char> table_;
  // Four tables, so that runs of equal values do not wait on one counter; each counts at most a
  // quarter of the voxels plus one block, well within 32 bits.
  uint32_t counts_[4][256] = {};
};
