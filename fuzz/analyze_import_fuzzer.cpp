// Fuzz target: an Analyze 7.5 header and image pair, converted with TryConvertAnalyze and read back
// with TryReadScene, as the volume loading does. The input is split: its first 348 bytes are the
// header file, the rest is the image file. Two header bytes that the import never reads choose the
// run's variant: byte 347 the output depth, byte 346 the case of the image file's extension.
// Integer volumes are compared voxel by voxel with a conversion worked out here.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/support/check.h"
#include "fuzz/support/scratch_dir.h"
#include "imagecore/scene.h"
#include "imagecore/scn_file.h"
#include "import/analyze.h"

namespace {

constexpr std::size_t kFuzzAllocationLimit = std::size_t{4} << 20;
constexpr std::size_t kHeaderSize = 348;

// 12 is no valid depth: it must end in the import's write error, not in a broken file.
constexpr int kOutputDepths[4] = {16, 8, 32, 12};
// The import looks for "img", "IMG" and "Img"; "iMg" must be reported as missing.
const char* const kImageExtensions[4] = {"img", "IMG", "Img", "iMg"};

// Integer sample i of the image file, in the header's byte order (unsigned 8-bit, signed 16 or
// 32-bit).
std::int32_t StoredSample(const unsigned char* image, long i, int bytes, bool big_endian) {
  std::uint32_t bits = 0;
  for (int b = 0; b < bytes; ++b) {
    bits = (bits << 8) | image[i * bytes + (big_endian ? b : bytes - 1 - b)];
  }
  if (bytes == 1) return static_cast<std::int32_t>(bits);
  if (bytes == 2) return static_cast<std::int16_t>(bits);
  return static_cast<std::int32_t>(bits);
}

int SignificantBits(std::int32_t m) {
  int b = 0;
  for (; m > 0; m >>= 1) ++b;
  return b;
}

// The voxel that ReadScene must give for integer sample s, worked out independently of the
// import: 8 and 16-bit SCN samples read back unsigned, 32-bit ones signed.
std::int32_t ExpectedVoxel(std::int32_t s, int bitpix, int depth, std::int32_t maximum) {
  std::int32_t converted = s;
  if (bitpix == 16 && depth == 8) converted = s >> 8;
  if (bitpix == 32) {
    const int b = SignificantBits(maximum);
    if (depth == 8 && b > 8) converted = s >> (b - 8);
    if (depth == 16 && b > 15) converted = s >> (b - 15);
  }
  if (depth == 8) return converted & 0xFF;
  if (depth == 16) return converted & 0xFFFF;
  return converted;
}

// Integer volumes are checked voxel by voxel, rows flipped within each slice; float volumes only
// by their sizes.
void CheckIntegerVoxels(const AnalyzeHeader& header, Scene* scene, const unsigned char* image,
                        int depth) {
  if (header.bitpix == 32 && header.datatype != 8) return;
  const int bytes = header.bitpix / 8;
  const long columns = header.dim[1], rows = header.dim[2], slices = header.dim[3];
  const long count = columns * rows * slices;
  std::int32_t maximum = 0;
  for (long i = 0; i < count; ++i) {
    maximum = std::max(maximum, StoredSample(image, i, bytes, header.big_endian != 0));
  }
  for (long i = 0; i < count; ++i) {
    const int x = static_cast<int>(i % columns);
    const int y = static_cast<int>(i / columns % rows);
    const int z = static_cast<int>(i / (columns * rows));
    const std::int32_t s = StoredSample(image, i, bytes, header.big_endian != 0);
    FUZZ_CHECK(Voxel(scene, x, static_cast<int>(rows) - 1 - y, z) ==
               ExpectedVoxel(s, header.bitpix, depth, maximum));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetAllocationLimitBytes(kFuzzAllocationLimit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::size_t header_size = size < kHeaderSize ? size : kHeaderSize;
  const bool whole_header = size >= kHeaderSize;
  const int depth = kOutputDepths[whole_header ? data[347] & 3 : 0];
  const char* extension = kImageExtensions[whole_header ? data[346] & 3 : 0];

  const std::string stem = ScratchDir() + "/volume.";
  const std::string header_path = stem + "hdr";
  const std::string output_path = ScratchDir() + "/volume.scn";
  for (const char* other : kImageExtensions) std::remove((stem + other).c_str());
  std::remove(output_path.c_str());
  WriteWholeFile(header_path, data, header_size);
  WriteWholeFile(stem + extension, data + header_size, size - header_size);

  AnalyzeHeader header{};
  const ReadStatus status =
      TryConvertAnalyze(header_path.c_str(), output_path.c_str(), depth, &header);
  if (!status.ok()) {
    // A failure is one documented status and one "** " line.
    FUZZ_CHECK(status.exit_status == 2 || status.exit_status == 3 || status.exit_status == 4);
    FUZZ_CHECK(status.message.rfind("** ", 0) == 0);
    FUZZ_CHECK(status.message.find('\n') == std::string::npos);
    return 0;
  }
  FUZZ_CHECK(depth == 8 || depth == 16 || depth == 32);
  // The header reader alone gives the header the conversion used.
  AnalyzeHeader alone{};
  FUZZ_CHECK(TryReadAnalyzeHeader(header_path.c_str(), &alone).ok());
  FUZZ_CHECK(alone.bitpix == header.bitpix && alone.datatype == header.datatype &&
             alone.big_endian == header.big_endian &&
             std::equal(alone.dim, alone.dim + 5, header.dim));

  // A completed import is a whole SCN file of the header's sizes, which the reader must take.
  Scene* scene = nullptr;
  FUZZ_CHECK(TryReadScene(output_path.c_str(), &scene).ok());
  FUZZ_CHECK(scene->xsize == header.dim[1] && scene->ysize == header.dim[2] &&
             scene->zsize == header.dim[3]);
  CheckIntegerVoxels(header, scene, data + header_size, depth);
  DestroyScene(scene);
  return 0;
}
