/*
 * Converts runs of stored Analyze samples in place into little-endian samples of 8, 16 or 32 bits.
 * ConvertSamples picks the output width; ConvertTo returns early when the bytes would not change,
 * and otherwise ConvertKind picks a per-kind conversion that ConvertRun applies in one pass over
 * the buffer. For the 32-bit kinds the shift or scale comes from a VolumeMaximum, which
 * UpdateMaximum raises run by run, so it has to cover every run of the volume before the first run
 * is converted.
 */
#include "import/sample_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imagecore/byte_order.h"

namespace {

// Stored sample i, taken in host order and then reversed when the file's order differs: as a
// signed integer, or as the bit pattern of a float.
template <int kStoredBytes, bool kSwap>
std::int32_t LoadStored(const unsigned char* stored, long i) {
  // A 1-byte sample needs no swap and reads as 0 to 255.
  const unsigned char* p = stored + kStoredBytes * i;
  if (kStoredBytes == 1) return p[0];
  if (kStoredBytes == 2) {
    std::uint16_t u;
    std::memcpy(&u, p, 2);
    // The cast to int16_t sign-extends, so the bytes FF FE in the file's little-endian order load
    // as 0xFEFF, which is -257.
    return static_cast<std::int16_t>(kSwap ? SwapBytes16(u) : u);
  }
  std::uint32_t u;
  std::memcpy(&u, p, 4);
  return static_cast<std::int32_t>(kSwap ? SwapBytes32(u) : u);
}

// Writes the low kBytes bytes, least significant first, whatever the host's order; -2 at 2 bytes
// is written as FE FF.
template <int kBytes>
void StoreLittleEndian(unsigned char* out, long i, std::int32_t value) {
  const std::uint32_t u = static_cast<std::uint32_t>(value);
  for (int b = 0; b < kBytes; ++b) out[kBytes * i + b] = static_cast<unsigned char>(u >> (8 * b));
}

// memcpy reinterprets the bit pattern without an aliasing cast.
float AsFloat(std::int32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Out-of-range results (NaN included) become the target type's most negative value, which is
// also what the conversion does on the hosts the format comes from, without undefined behaviour.
std::int32_t TruncateToInt16(float v) {
  // The bounds are exclusive, so -32768.9 still truncates to -32768, while 40000 and NaN, which
  // fails both comparisons, give INT16_MIN.
  if (v > -32769.0f && v < 32768.0f) return static_cast<std::int16_t>(std::trunc(v));
  return INT16_MIN;
}

std::int32_t TruncateToInt32(double v) {
  if (v > -2147483649.0 && v < 2147483648.0) return static_cast<std::int32_t>(std::trunc(v));
  return INT32_MIN;
}

// One pass over the run, in the direction that reads every stored sample before its bytes are
// overwritten: forwards when output samples are no wider than stored ones, else backwards.
template <int kStoredBytes, int kOutBytes, bool kSwap, typename Convert>
void ConvertRun(unsigned char* buffer, long count, Convert convert) {
  // A narrower output sample i ends at or before the start of stored sample i, so a forward pass
  // is enough. A wider one overlaps later stored samples: going backwards, 1-byte samples widened
  // to 4 bytes overwrite only samples that have already been read.
  if (kOutBytes <= kStoredBytes) {
    for (long i = 0; i < count; ++i) {
      StoreLittleEndian<kOutBytes>(buffer, i, convert(LoadStored<kStoredBytes, kSwap>(buffer, i)));
    }
  } else {
    for (long i = count - 1; i >= 0; --i) {
      StoreLittleEndian<kOutBytes>(buffer, i, convert(LoadStored<kStoredBytes, kSwap>(buffer, i)));
    }
  }
}

template <int kOutBytes, bool kSwap>
void ConvertKind(unsigned char* buffer, long count, SampleKind kind, const VolumeMaximum& maximum) {
  constexpr int out_bits = 8 * kOutBytes;
  switch (kind) {
    case SampleKind::kUnsigned8:
      return ConvertRun<1, kOutBytes, kSwap>(buffer, count, [](std::int32_t s) { return s; });
    case SampleKind::kSigned16:
      return ConvertRun<2, kOutBytes, kSwap>(
          buffer, count, [](std::int32_t s) { return ConvertSigned16(s, out_bits); });
    case SampleKind::kSigned32: {
      // The shift is computed once per run, from the maximum of the whole volume.
      const int shift = Signed32Shift(out_bits, maximum.integer);
      return ConvertRun<4, kOutBytes, kSwap>(buffer, count,
                                             [shift](std::int32_t s) { return s >> shift; });
    }
    case SampleKind::kFloat32: {
      const float m = maximum.real;
      return ConvertRun<4, kOutBytes, kSwap>(
          buffer, count, [m](std::int32_t s) { return ConvertFloat32(AsFloat(s), out_bits, m); });
    }
  }
}

template <int kOutBytes>
void ConvertTo(unsigned char* buffer, long count, SampleKind kind, bool swap,
               const VolumeMaximum& maximum) {
  // Swapped samples always pass through a conversion, because their bytes have to be reversed.
  if (swap) return ConvertKind<kOutBytes, true>(buffer, count, kind, maximum);
  // Samples that are already little-endian at the output width convert to themselves.
  const bool same_bytes = StoredSampleBytes(kind) == kOutBytes &&
                          (kind == SampleKind::kUnsigned8 || kind == SampleKind::kSigned16 ||
                           (kind == SampleKind::kSigned32 && maximum.integer >= 0 &&
                            Signed32Shift(8 * kOutBytes, maximum.integer) == 0));
  // With no swap the stored order is the host's, so a big-endian host still has to rewrite even
  // identical values in little-endian order.
  if (same_bytes && !kHostIsBigEndian) return;
  ConvertKind<kOutBytes, false>(buffer, count, kind, maximum);
}

template <bool kSwap, typename Visit>
void ForEachStored(const unsigned char* stored, long count, Visit visit) {
  // Only 32-bit kinds reach this point, because UpdateMaximum returns early for every other kind.
  for (long i = 0; i < count; ++i) visit(LoadStored<4, kSwap>(stored, i));
}

template <bool kSwap>
void RaiseMaximum(const unsigned char* stored, long count, SampleKind kind,
                  VolumeMaximum& maximum) {
  if (kind == SampleKind::kFloat32) {
    // The search starts from the running maximum, so calls over consecutive runs add up to the
    // maximum of the volume.
    float m = maximum.real;
    ForEachStored<kSwap>(stored, count, [&m](std::int32_t s) {
      if (AsFloat(s) > m) m = AsFloat(s);
    });
    maximum.real = m;
  } else {
    std::int32_t m = maximum.integer;
    // Starting from a maximum that is never below 0, negative samples leave it unchanged.
    ForEachStored<kSwap>(stored, count, [&m](std::int32_t s) { m = std::max(m, s); });
    maximum.integer = m;
  }
}

}  // namespace

int StoredSampleBytes(SampleKind kind) {
  switch (kind) {
    case SampleKind::kUnsigned8:
      return 1;
    case SampleKind::kSigned16:
      return 2;
    case SampleKind::kSigned32:
    case SampleKind::kFloat32:
      return 4;
  }
  // Reached only by a value outside the enumerators.
  return 4;
}

void UpdateMaximum(const unsigned char* stored, int count, SampleKind kind, bool swap,
                   VolumeMaximum& maximum) {
  // Only 32-bit volumes are scaled by their maximum.
  if (StoredSampleBytes(kind) != 4) return;
  if (swap) {
    RaiseMaximum<true>(stored, count, kind, maximum);
  } else {
    RaiseMaximum<false>(stored, count, kind, maximum);
  }
}

int SignificantBits(std::int32_t m) {
  int bits = 0;
  // Counts the bits up to the highest set one: 300 gives 9, and a negative m, seen as unsigned,
  // gives 32.
  for (std::uint32_t u = static_cast<std::uint32_t>(m); u != 0; u >>= 1) ++bits;
  return bits;
}

int Signed32Shift(int out_bits, std::int32_t maximum) {
  const int b = SignificantBits(maximum);
  // A maximum of 1000 has 10 bits, so at 8 bits the shift is 2 and 1000 becomes 250. At 16 bits,
  // 15 bits are kept so that the sign bit stays clear: a maximum of 100000 (17 bits) shifts by 2
  // to 25000.
  if (out_bits == 8) return b > 8 ? b - 8 : 0;
  if (out_bits == 16) return b > 15 ? b - 15 : 0;
  return 0;
}

std::int32_t ConvertSigned16(std::int32_t s, int out_bits) {
  // At 8 bits only the high byte is kept: 0x1234 becomes 0x12.
  return out_bits == 8 ? (s >> 8) & 0xFF : s;
}

std::int32_t ConvertSigned32(std::int32_t s, int out_bits, std::int32_t maximum) {
  return s >> Signed32Shift(out_bits, maximum);
}

std::int32_t ConvertFloat32(float s, int out_bits, float maximum) {
  if (out_bits == 32) {
    const double m = maximum;
    // The scale is worked in double: with a maximum of 4e9, a sample of 4e9 maps to 2147483647.
    if (m > 2147483647.0) return TruncateToInt32(s * (2147483647.0 / m));
    return TruncateToInt32(s);
  }
  const float limit = out_bits == 8 ? 255.0f : 32767.0f;
  // The scale applies only to a maximum above the limit. With a maximum of 1000 at 8 bits, 500
  // becomes 127.5 and truncates to 127; negative results keep only their low byte at 8 bits.
  const float scaled = maximum > limit ? s * (limit / maximum) : s;
  const std::int32_t v16 = TruncateToInt16(scaled);
  return out_bits == 8 ? v16 & 0xFF : v16;
}

int ConversionBytesPerSample(SampleKind kind, int out_bits) {
  // The buffer must hold the wider of the two layouts, so 1-byte samples converted to 32 bits need
  // 4 bytes each.
  return std::max(StoredSampleBytes(kind), out_bits / 8);
}

void ConvertSamples(unsigned char* buffer, int count, SampleKind kind, bool swap, int out_bits,
                    const VolumeMaximum& maximum) {
  // Any width other than 8 or 16 is converted as 32 bits.
  switch (out_bits) {
    case 8:
      return ConvertTo<1>(buffer, count, kind, swap, maximum);
    case 16:
      return ConvertTo<2>(buffer, count, kind, swap, maximum);
    default:
      return ConvertTo<4>(buffer, count, kind, swap, maximum);
  }
}
