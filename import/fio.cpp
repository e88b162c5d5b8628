/*
 * Reads and writes 8, 16 and 32-bit integer fields and 32-bit float fields of a FILE in a stated
 * byte order, converting to and from the host order. Every field passes through ReadField or
 * WriteField. On first use these learn the host order into the shared fio_big_endian, and they
 * reverse 2 or 4-byte fields when stored and host order differ. The abs_ variants first seek to an
 * absolute offset. Integer readers return -1 on failure, float readers an all-ones NaN, and
 * writers 0 or -1.
 */
#include "import/fio.h"

#include <cstdint>
#include <cstring>

#include "imagecore/byte_order.h"

// -1 until fio_init runs; then 1 on a big-endian host and 0 otherwise.
int fio_big_endian = -1;

namespace {

// The all-ones bit pattern the float readers return on failure (a NaN).
float FailureFloat() {
  const std::uint32_t bits = 0xFFFFFFFFu;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void EnsureHostOrderKnown() {
  // Fills fio_big_endian on first use, so callers need not call fio_init first.
  if (fio_big_endian < 0) fio_init();
}

// A field is reversed exactly when its stored order differs from the host's.
bool NeedsSwap(int big_endian) {
  // Any nonzero order means big-endian; e.g. a little-endian field on a little-endian host needs
  // no swap.
  return (big_endian != 0) != (fio_big_endian != 0);
}

// A field of 2 or 4 bytes, reversed in place.
void ReverseBytes(unsigned char* bytes, int n) {
  // Callers pass only 2 or 4.
  if (n == 2) {
    std::uint16_t v;
    std::memcpy(&v, bytes, 2);
    v = SwapBytes16(v);
    std::memcpy(bytes, &v, 2);
  } else {
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    v = SwapBytes32(v);
    std::memcpy(bytes, &v, 4);
  }
}

bool SeekTo(FILE* fp, long offset) {
  return std::fseek(fp, offset, SEEK_SET) == 0;
}

// Reads n bytes into `bytes` in host order; false on a short read.
bool ReadField(FILE* fp, unsigned char* bytes, int n, int big_endian) {
  EnsureHostOrderKnown();
  // A short read reverses nothing, and the caller returns its failure value instead of the partial
  // bytes.
  if (std::fread(bytes, 1, n, fp) != static_cast<size_t>(n)) return false;
  if (n > 1 && NeedsSwap(big_endian)) ReverseBytes(bytes, n);
  return true;
}

// Writes the n bytes of a host-order field in the stored order; 0 or -1.
int WriteField(FILE* fp, unsigned char* bytes, int n, int big_endian) {
  EnsureHostOrderKnown();
  // The caller's bytes are reversed in place before writing; every caller passes a local copy.
  if (n > 1 && NeedsSwap(big_endian)) ReverseBytes(bytes, n);
  return std::fwrite(bytes, 1, n, fp) == static_cast<size_t>(n) ? 0 : -1;
}

// The low n bytes of `value`, in host order.
void LowBytesInHostOrder(std::int32_t value, unsigned char* bytes, int n) {
  if (n == 4) {
    std::memcpy(bytes, &value, 4);
  } else if (n == 2) {
    // Narrowing keeps the low bits; e.g. 70000 written as 16 bits stores 4464.
    const std::int16_t v16 = static_cast<std::int16_t>(value);
    std::memcpy(bytes, &v16, 2);
  } else {
    bytes[0] = static_cast<unsigned char>(value);
  }
}

}  // namespace

void fio_init() {
  fio_big_endian = kHostIsBigEndian ? 1 : 0;
}

int fio_swab_16(int v) {
  // The swapped 16 bits come back as a non-negative int; e.g. 0x0102 gives 0x0201.
  return SwapBytes16(static_cast<std::uint16_t>(v));
}

int fio_swab_32(int v) {
  return static_cast<int>(SwapBytes32(static_cast<std::uint32_t>(v)));
}

int fio_read_32(FILE* fp, int big_endian) {
  unsigned char bytes[4];
  if (!ReadField(fp, bytes, 4, big_endian)) return -1;
  std::int32_t v;
  // The field is read as signed 32 bits, so two's-complement bytes give negative values.
  std::memcpy(&v, bytes, 4);
  return v;
}

int fio_abs_read_32(FILE* fp, long offset, int big_endian) {
  return SeekTo(fp, offset) ? fio_read_32(fp, big_endian) : -1;
}

int fio_read_16(FILE* fp, int big_endian) {
  unsigned char bytes[2];
  if (!ReadField(fp, bytes, 2, big_endian)) return -1;
  std::int16_t v;
  // The 16-bit field is sign-extended into int; e.g. the stored pattern 0xFFFE gives -2.
  std::memcpy(&v, bytes, 2);
  return v;
}

int fio_abs_read_16(FILE* fp, long offset, int big_endian) {
  return SeekTo(fp, offset) ? fio_read_16(fp, big_endian) : -1;
}

int fio_read_8(FILE* fp) {
  unsigned char byte;
  // One byte has no byte order, so 0 is passed as the order and has no effect.
  if (!ReadField(fp, &byte, 1, 0)) return -1;
  // Read as signed, so a stored 200 returns -56.
  return static_cast<std::int8_t>(byte);
}

int fio_abs_read_8(FILE* fp, long offset) {
  return SeekTo(fp, offset) ? fio_read_8(fp) : -1;
}

float fio_read_float32(FILE* fp, int big_endian) {
  unsigned char bytes[4];
  if (!ReadField(fp, bytes, 4, big_endian)) return FailureFloat();
  float f;
  std::memcpy(&f, bytes, 4);
  return f;
}

float fio_abs_read_float32(FILE* fp, long offset, int big_endian) {
  return SeekTo(fp, offset) ? fio_read_float32(fp, big_endian) : FailureFloat();
}

int fio_write_32(FILE* fp, int big_endian, int value) {
  unsigned char bytes[4];
  LowBytesInHostOrder(value, bytes, 4);
  return WriteField(fp, bytes, 4, big_endian);
}

int fio_abs_write_32(FILE* fp, long offset, int big_endian, int value) {
  return SeekTo(fp, offset) ? fio_write_32(fp, big_endian, value) : -1;
}

int fio_write_16(FILE* fp, int big_endian, int value) {
  unsigned char bytes[2];
  LowBytesInHostOrder(value, bytes, 2);
  return WriteField(fp, bytes, 2, big_endian);
}

int fio_abs_write_16(FILE* fp, long offset, int big_endian, int value) {
  return SeekTo(fp, offset) ? fio_write_16(fp, big_endian, value) : -1;
}

int fio_write_8(FILE* fp, int value) {
  unsigned char byte;
  LowBytesInHostOrder(value, &byte, 1);
  return WriteField(fp, &byte, 1, 0);
}

int fio_abs_write_8(FILE* fp, long offset, int value) {
  return SeekTo(fp, offset) ? fio_write_8(fp, value) : -1;
}

int fio_write_float32(FILE* fp, int big_endian, float value) {
  unsigned char bytes[4];
  std::memcpy(bytes, &value, 4);
  return WriteField(fp, bytes, 4, big_endian);
}

int fio_abs_write_float32(FILE* fp, long offset, int big_endian, float value) {
  return SeekTo(fp, offset) ? fio_write_float32(fp, big_endian, value) : -1;
}

// Writes zeros in pieces of 4, then 2, then 1 bytes; e.g. n = 7 writes 4 + 2 + 1. It stops at the
// first failed write, and an n of zero or less writes nothing and returns 0.
int fio_write_zeroes(FILE* fp, int n) {
  while (n > 0) {
    if (n >= 4) {
      if (fio_write_32(fp, 0, 0) != 0) return -1;
      n -= 4;
    } else if (n >= 2) {
      if (fio_write_16(fp, 0, 0) != 0) return -1;
      n -= 2;
    } else {
      if (fio_write_8(fp, 0) != 0) return -1;
      n -= 1;
    }
  }
  return 0;
}

int fio_abs_write_zeroes(FILE* fp, long offset, int n) {
  return SeekTo(fp, offset) ? fio_write_zeroes(fp, n) : -1;
}
