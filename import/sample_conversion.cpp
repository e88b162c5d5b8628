#include "import/sample_conversion.h"

#include <cmath>
#include <cstring>

#include "import/fio.h"

namespace {

std::int32_t LoadSlot(const unsigned char* buffer, int i) {
  std::int32_t v;
  std::memcpy(&v, buffer + 4 * static_cast<long>(i), 4);
  return v;
}

void StoreSlot(unsigned char* buffer, int i, std::int32_t v) {
  std::memcpy(buffer + 4 * static_cast<long>(i), &v, 4);
}

float AsFloat(std::int32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Out-of-range results (NaN included) become the target type's most negative value, which is
// also what the conversion does on the hosts the format comes from, without undefined behaviour.
std::int32_t TruncateToInt16(float v) {
  if (v > -32769.0f && v < 32768.0f) return static_cast<std::int16_t>(std::trunc(v));
  return INT16_MIN;
}

std::int32_t TruncateToInt32(double v) {
  if (v > -2147483649.0 && v < 2147483648.0) return static_cast<std::int32_t>(std::trunc(v));
  return INT32_MIN;
}

void StoreLittleEndian(unsigned char* out, std::int32_t value, int bytes) {
  const std::uint32_t u = static_cast<std::uint32_t>(value);
  for (int b = 0; b < bytes; ++b) out[b] = static_cast<unsigned char>(u >> (8 * b));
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
  return 4;
}

void DecodeSamples(unsigned char* buffer, int count, SampleKind kind, bool swap) {
  // Slot i starts at or after stored sample i, so walking backwards never overwrites a sample
  // that is still to be decoded.
  const int stored_bytes = StoredSampleBytes(kind);
  for (int i = count - 1; i >= 0; --i) {
    const unsigned char* stored = buffer + static_cast<long>(stored_bytes) * i;
    std::int32_t v;
    if (stored_bytes == 1) {
      v = stored[0];
    } else if (stored_bytes == 2) {
      std::uint16_t u;
      std::memcpy(&u, stored, 2);
      v = static_cast<std::int16_t>(swap ? fio_swab_16(u) : u);
    } else {
      std::memcpy(&v, stored, 4);
      if (swap) v = fio_swab_32(v);
    }
    StoreSlot(buffer, i, v);
  }
}

void UpdateMaximum(const unsigned char* buffer, int count, SampleKind kind,
                   VolumeMaximum& maximum) {
  if (kind == SampleKind::kFloat32) {
    for (int i = 0; i < count; ++i) {
      const float s = AsFloat(LoadSlot(buffer, i));
      if (s > maximum.real) maximum.real = s;
    }
  } else {
    for (int i = 0; i < count; ++i) {
      const std::int32_t s = LoadSlot(buffer, i);
      if (s > maximum.integer) maximum.integer = s;
    }
  }
}

int SignificantBits(std::int32_t m) {
  int bits = 0;
  for (std::uint32_t u = static_cast<std::uint32_t>(m); u != 0; u >>= 1) ++bits;
  return bits;
}

int Signed32Shift(int out_bits, std::int32_t maximum) {
  const int b = SignificantBits(maximum);
  if (out_bits == 8) return b > 8 ? b - 8 : 0;
  if (out_bits == 16) return b > 15 ? b - 15 : 0;
  return 0;
}

std::int32_t ConvertSigned16(std::int32_t s, int out_bits) {
  return out_bits == 8 ? (s >> 8) & 0xFF : s;
}

std::int32_t ConvertSigned32(std::int32_t s, int out_bits, std::int32_t maximum) {
  return s >> Signed32Shift(out_bits, maximum);
}

std::int32_t ConvertFloat32(float s, int out_bits, float maximum) {
  if (out_bits == 32) {
    const double m = maximum;
    if (m > 2147483647.0) return TruncateToInt32(s * (2147483647.0 / m));
    return TruncateToInt32(s);
  }
  const float limit = out_bits == 8 ? 255.0f : 32767.0f;
  const float scaled = maximum > limit ? s * (limit / maximum) : s;
  const std::int32_t v16 = TruncateToInt16(scaled);
  return out_bits == 8 ? v16 & 0xFF : v16;
}

void EncodeSamples(unsigned char* buffer, int count, SampleKind kind, int out_bits,
                   const VolumeMaximum& maximum) {
  // Output sample i ends at or before slot i + 1 begins, so walking forwards never overwrites a
  // slot that is still to be converted.
  const int out_bytes = out_bits / 8;
  const int shift = Signed32Shift(out_bits, maximum.integer);
  for (int i = 0; i < count; ++i) {
    const std::int32_t s = LoadSlot(buffer, i);
    std::int32_t v;
    switch (kind) {
      case SampleKind::kUnsigned8:
        v = s;
        break;
      case SampleKind::kSigned16:
        v = ConvertSigned16(s, out_bits);
        break;
      case SampleKind::kSigned32:
        v = s >> shift;
        break;
      case SampleKind::kFloat32:
      default:
        v = ConvertFloat32(AsFloat(s), out_bits, maximum.real);
        break;
    }
    StoreLittleEndian(buffer + static_cast<long>(out_bytes) * i, v, out_bytes);
  }
}
