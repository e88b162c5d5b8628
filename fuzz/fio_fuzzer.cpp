// Fuzz target: the field readers and writers over a file that holds the input bytes. Every reader
// runs in both byte orders, from the start to the end of the file and at absolute offsets (some
// taken from the input, some past either end), and every result is compared with the field decoded
// here byte by byte. Writers must put back exactly the bytes the readers took.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/check.h"
#include "fuzz/support/scratch_dir.h"
#include "import/fio.h"

namespace {

std::FILE* g_input = nullptr;   // holds the input bytes
std::FILE* g_output = nullptr;  // receives what the writers write

std::FILE* OpenScratchStream(const char* name) {
  std::FILE* stream = std::fopen((ScratchDir() + "/" + name).c_str(), "w+b");
  FUZZ_CHECK(stream != nullptr);
  return stream;
}

void Refill(std::FILE* stream, const unsigned char* data, std::size_t size) {
  FUZZ_CHECK(std::fflush(stream) == 0);
  FUZZ_CHECK(ftruncate(fileno(stream), 0) == 0);
  std::rewind(stream);
  if (size > 0) FUZZ_CHECK(std::fwrite(data, 1, size, stream) == size);
  FUZZ_CHECK(std::fflush(stream) == 0);
  std::rewind(stream);
}

std::vector<unsigned char> Contents(std::FILE* stream) {
  FUZZ_CHECK(std::fflush(stream) == 0);
  std::rewind(stream);
  std::vector<unsigned char> bytes;
  int c;
  while ((c = std::fgetc(stream)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

// The field of `width` bytes at `at`, stored in the given byte order, as the readers must return
// it: 8 and 16-bit fields sign-extended, 32-bit fields as their bit pattern.
std::int32_t Decode(const unsigned char* at, int width, int big_endian) {
  std::uint32_t bits = 0;
  for (int i = 0; i < width; ++i) {
    const int byte = big_endian ? i : width - 1 - i;
    bits = (bits << 8) | at[byte];
  }
  if (width == 1) return static_cast<std::int8_t>(bits);
  if (width == 2) return static_cast<std::int16_t>(bits);
  return static_cast<std::int32_t>(bits);
}

std::int32_t FloatBits(float value) {
  std::int32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float BitsFloat(std::int32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// What a reader of `width` bytes must return at `offset` of a file of `size` bytes.
std::int32_t Expected(const unsigned char* data, std::size_t size, long offset, int width,
                      int big_endian) {
  if (offset < 0 || static_cast<unsigned long>(offset) + width > size) return -1;
  return Decode(data + offset, width, big_endian);
}

// One reader, either form: width 4 stands for both the integer and the float reader.
std::int32_t ReadRelative(int width, int big_endian, bool as_float) {
  if (as_float) return FloatBits(fio_read_float32(g_input, big_endian));
  if (width == 4) return fio_read_32(g_input, big_endian);
  if (width == 2) return fio_read_16(g_input, big_endian);
  return fio_read_8(g_input);
}

std::int32_t ReadAbsolute(long offset, int width, int big_endian, bool as_float) {
  if (as_float) return FloatBits(fio_abs_read_float32(g_input, offset, big_endian));
  if (width == 4) return fio_abs_read_32(g_input, offset, big_endian);
  if (width == 2) return fio_abs_read_16(g_input, offset, big_endian);
  return fio_abs_read_8(g_input, offset);
}

struct ReaderKind {
  int width;
  bool as_float;
};
constexpr ReaderKind kReaders[] = {{1, false}, {2, false}, {4, false}, {4, true}};

std::vector<long> OffsetsFor(const unsigned char* data, std::size_t size) {
  const long end = static_cast<long>(size);
  std::vector<long> offsets = {0, -1, end - 1, end, end + 1, end - 3, LONG_MAX, LONG_MIN};
  // A few offsets from the input itself, so that the fuzzer can steer them.
  for (std::size_t i = 0; i + 1 < size && i < 16; i += 2) {
    offsets.push_back(static_cast<std::int16_t>(data[i] | data[i + 1] << 8));
  }
  return offsets;
}

void CheckReaders(const unsigned char* data, std::size_t size) {
  for (int big_endian = 0; big_endian <= 1; ++big_endian) {
    for (const ReaderKind& reader : kReaders) {
      std::rewind(g_input);
      for (std::size_t at = 0;; at += reader.width) {
        const std::int32_t got = ReadRelative(reader.width, big_endian, reader.as_float);
        FUZZ_CHECK(got == Expected(data, size, static_cast<long>(at), reader.width, big_endian));
        if (at + reader.width > size) break;
      }
      for (long offset : OffsetsFor(data, size)) {
        const std::int32_t got = ReadAbsolute(offset, reader.width, big_endian, reader.as_float);
        FUZZ_CHECK(got == Expected(data, size, offset, reader.width, big_endian));
      }
    }
  }
  FUZZ_CHECK(fio_big_endian == 0 || fio_big_endian == 1);
}

// Writing back, field by field, the values decoded from the input must reproduce its bytes.
void CheckWriters(const unsigned char* data, std::size_t size) {
  for (int big_endian = 0; big_endian <= 1; ++big_endian) {
    for (const ReaderKind& writer : kReaders) {
      Refill(g_output, nullptr, 0);
      const std::size_t whole = size / writer.width * writer.width;
      for (std::size_t at = 0; at < whole; at += writer.width) {
        const std::int32_t value = Decode(data + at, writer.width, big_endian);
        int result;
        if (writer.as_float) {
          result = fio_write_float32(g_output, big_endian, BitsFloat(value));
        } else if (writer.width == 4) {
          result = fio_write_32(g_output, big_endian, value);
        } else if (writer.width == 2) {
          result = fio_write_16(g_output, big_endian, value);
        } else {
          result = fio_write_8(g_output, value);
        }
        FUZZ_CHECK(result == 0);
      }
      const std::vector<unsigned char> written = Contents(g_output);
      FUZZ_CHECK(written.size() == whole && std::equal(written.begin(), written.end(), data));
    }
  }

  // Absolute writes before the start fail without writing; zero fills write exactly n zeros.
  Refill(g_output, nullptr, 0);
  FUZZ_CHECK(fio_abs_write_32(g_output, -1, 0, 7) == -1);
  FUZZ_CHECK(fio_abs_write_16(g_output, -2, 1, 7) == -1);
  FUZZ_CHECK(fio_abs_write_8(g_output, LONG_MIN, 7) == -1);
  FUZZ_CHECK(fio_abs_write_float32(g_output, -4, 0, 1.0f) == -1);
  FUZZ_CHECK(fio_abs_write_zeroes(g_output, -1, 3) == -1);
  FUZZ_CHECK(Contents(g_output).empty());
  const int zeros = size >= 2 ? static_cast<std::int16_t>(data[0] | data[1] << 8) % 4096 : 0;
  FUZZ_CHECK(fio_write_zeroes(g_output, zeros) == 0);
  const std::vector<unsigned char> filled = Contents(g_output);
  FUZZ_CHECK(filled.size() == static_cast<std::size_t>(zeros > 0 ? zeros : 0));
  for (unsigned char byte : filled) FUZZ_CHECK(byte == 0);
}

void CheckByteReversal(const unsigned char* data, std::size_t size) {
  for (std::size_t at = 0; at + 4 <= size; at += 4) {
    const std::int32_t little = Decode(data + at, 4, 0);
    FUZZ_CHECK(fio_swab_32(little) == Decode(data + at, 4, 1));
    FUZZ_CHECK(fio_swab_16(little) == (Decode(data + at, 2, 1) & 0xFFFF));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_input = OpenScratchStream("fields.bin");
  g_output = OpenScratchStream("written.bin");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  Refill(g_input, data, size);
  // The field I/O never ends the process; if it did, the fuzzer would report the exit.
  CheckReaders(data, size);
  CheckWriters(data, size);
  CheckByteReversal(data, size);
  return 0;
}
