#pragma once
// How Analyze samples become SCN samples: runs of stored samples (in the file's byte order)
// converted in place into little-endian samples of the output depth.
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

// Raises `maximum` by the `count` stored samples at `stored`; each sample's bytes are reversed
// first when `swap` is set.
void UpdateMaximum(const unsigned char* stored, int count, SampleKind kind, bool swap,
                   VolumeMaximum& maximum);

// Number of significant bits of m (0 for 0, 8 for 255, 9 for 256).
int SignificantBits(std::int32_t m);

// The right shift that brings a 32-bit integer volume with this maximum into `out_bits`.
int Signed32Shift(int out_bits, std::int32_t maximum);

// The value a sample takes at `out_bits` (8, 16 or 32); only the low out_bits bits of the
// result are stored.
std::int32_t ConvertSigned16(std::int32_t s, int out_bits);
std::int32_t ConvertSigned32(std::int32_t s, int out_bits, std::int32_t maximum);
std::int32_t ConvertFloat32(float s, int out_bits, float maximum);

// Bytes per sample that ConvertSamples needs in its buffer.
int ConversionBytesPerSample(SampleKind kind, int out_bits);

// Converts the `count` samples stored packed at the start of `buffer` (bytes reversed first
// when `swap` is set) into `out_bits`/8-byte little-endian samples packed at the start of the
// same buffer, which holds ConversionBytesPerSample bytes per sample. `out_bits` must be 8, 16
// or 32.
void ConvertSamples(unsigned char* buffer, int count, SampleKind kind, bool swap, int out_bits,
                    const VolumeMaximum& maximum);
