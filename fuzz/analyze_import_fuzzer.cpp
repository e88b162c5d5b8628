// Fuzz target: an Analyze 7.5 header and image pair, converted with read_analyze and read back with
// ReadScene, as the volume loading does. The input is split: its first 348 bytes are the header
// file, the rest is the image file. Two header bytes that the import never reads choose the run's
// variant: byte 347 the output depth, byte 346 the case of the image file's extension.
#include <cstddef>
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
  DestroyScene(scene);
  return 0;
}
