#pragma once
// How Analyze samples become SCN samples: decoding a packed run of stored samples into 32-bit
// slots, and converting those slots to the output depth.
#include <cstdint>

enum class SampleKind { kUnsigned8, kSigned16, kSigned32, kFloat32 };

// Bytes per stored sample of `kind`.
int StoredSampleBytes(SampleKind kind);

// What the conversion to a narrower depth needs to know about the whole volume: the largest
// sample (never below 0) of a 32-bit volume.
struct VolumeMaximum {
  std::int32_t integer = 0;  // for kSigned32
  float real = 0.0f;         // for kFloat32; a NaN sample never raises it
};

// Decodes `count` samples stored packed at the start of `buffer` (which holds 4 * count bytes)
// into 4-byte slots in place: integers as int32, floats as their bit pattern. Each sample's
// bytes are reversed first when `swap` is set.
void DecodeSamples(unsigned char* buffer, int count, SampleKind kind, bool swap);

// Raises `maximum` by the `count` decoded slots at `buffer`.
void UpdateMaximum(const unsigned char* buffer, int count, SampleKind kind, VolumeMaximum& maximum);

// Number of significant bits of m (0 for 0, 8 for 255, 9 for 256).
int SignificantBits(std::int32_t m);

// The right shift that brings a 32-bit integer volume with this maximum into `out_bits`.
int Signed32Shift(int out_bits, std::int32_t maximum);

// The value a decoded sample takes at `out_bits` (8, 16 or 32); only the low out_bits bits of
// the result are stored.
std::int32_t ConvertSigned16(std::int32_t s, int out_bits);
std::int32_t ConvertSigned32(std::int32_t s, int out_bits, std::int32_t maximum);
std::int32_t ConvertFloat32(float s, int out_bits, float maximum);

// Converts the `count` decoded slots at `buffer` in place into `out_bits`/8-byte little-endian
// samples packed at the start of `buffer`. `out_bits` must be 8, 16 or 32.
void EncodeSamples(unsigned char* buffer, int count, SampleKind kind, int out_bits,
                   const VolumeMaximum& maximum);
