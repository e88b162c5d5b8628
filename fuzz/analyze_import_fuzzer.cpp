// Fuzz target: an Analyze 7.5 header and image pair, converted with read_analyze and read back with
// ReadScene, as the volume loading does. The input is split: its first 348 bytes are the header
// file, the rest is the image file. Two header bytes that the import never reads choose the run's
// variant: byte 347 the output depth, byte 346 the case of the image file's extension. Integer
// volumes are compared voxel by voxel with a conversion worked out here.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/support/check.h"
#include "fuzz/support/fatal_trap.h"
#include "fuzz/support/scratch_dir.h"
#include "imagecore/scene.h"
#include "imagecore/scn_file.h"
#include "import/analyze.h"

namespace {

constexpr std::size_t kFuzzAllocationLimit = std::size_t{4} << 20;
constexpr std::size_t kHeaderSize = 348;
constexpr int kImageCoreStatus = -1;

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
void CheckIntegerVoxels(Scene* scene, const unsigned char* image, int depth) {
  if (hdr.bitpix == 32 && hdr.datatype != 8) return;
  const int bytes = hdr.bitpix / 8;
  const long columns = hdr.dim[1], rows = hdr.dim[2], slices = hdr.dim[3];
  const long count = columns * rows * slices;
  std::int32_t maximum = 0;
  for (long i = 0; i < count; ++i) {
    maximum = std::max(maximum, StoredSample(image, i, bytes, hdr.big_endian != 0));
  }
  for (long i = 0; i < count; ++i) {
    const int x = static_cast<int>(i % columns);
    const int y = static_cast<int>(i / columns % rows);
    const int z = static_cast<int>(i / (columns * rows));
    const std::int32_t s = StoredSample(image, i, bytes, hdr.big_endian != 0);
    FUZZ_CHECK(Voxel(scene, x, static_cast<int>(rows) - 1 - y, z) ==
               ExpectedVoxel(s, hdr.bitpix, depth, maximum));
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

  int result = -1;
  if (!RunUntilFatalEnd(
          [&] { result = read_analyze(header_path.c_str(), output_path.c_str(), depth); },
          {2, 3, 4})) {
    return 0;
  }
  FUZZ_CHECK(result == 0);
  FUZZ_CHECK(depth == 8 || depth == 16 || depth == 32);

  // A completed import is a whole SCN file of the header's sizes, which the reader must take.
  Scene* scene = nullptr;
  const bool read_back =
      RunUntilFatalEnd([&] { scene = ReadScene(output_path.c_str()); }, {kImageCoreStatus});
  FUZZ_CHECK(read_back);
  FUZZ_CHECK(scene->xsize == hdr.dim[1] && scene->ysize == hdr.dim[2] &&
             scene->zsize == hdr.dim[3]);
  CheckIntegerVoxels(scene, data + header_size, depth);
  DestroyScene(scene);
  return 0;
}
