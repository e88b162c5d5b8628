// Fuzz target: the bytes of an SCN file, read with ReadScene. A scene that reads must be whole and
// must survive a write and a second read unchanged; a file that does not read must end with the
// image core's status -1.
#include <algorithm>
#include <cstddef>
#include <string>

#include "fuzz/support/check.h"
#include "fuzz/support/fatal_trap.h"
#include "fuzz/support/scratch_dir.h"
#include "imagecore/scene.h"
#include "imagecore/scn_file.h"

namespace {

// Far below any machine's memory, so that a header declaring a huge volume meets the cap instead
// of the fuzzer's memory limit, and small enough that reading the largest allowed volume stays
// well inside the fuzzer's timeout.
constexpr std::size_t kFuzzAllocationLimit = std::size_t{4} << 20;
// Writing and reading back a scene costs seconds under the sanitizers once it is large; the
// fuzzer's inputs are far too short to hold that many samples, so such a scene is mostly the
// zeros of a short data block.
constexpr long long kMaxRoundTripVoxels = 1 << 18;
constexpr int kImageCoreStatus = -1;

void CheckWhole(Scene* scene) {
  FUZZ_CHECK(scene != nullptr);
  FUZZ_CHECK(scene->xsize >= 1 && scene->ysize >= 1 && scene->zsize >= 1);
  const long long plane = static_cast<long long>(scene->xsize) * scene->ysize;
  for (int y = 0; y < scene->ysize; ++y) {
    FUZZ_CHECK(scene->row_offset[y] == static_cast<long long>(y) * scene->xsize);
  }
  for (int z = 0; z < scene->zsize; ++z) FUZZ_CHECK(scene->slice_offset[z] == z * plane);
  const long long count = plane * scene->zsize;
  const int largest = *std::max_element(scene->data, scene->data + count);
  FUZZ_CHECK(scene->max_value == std::max(largest, 0));
}

void CheckSameVoxels(const Scene* a, const Scene* b) {
  FUZZ_CHECK(a->xsize == b->xsize && a->ysize == b->ysize && a->zsize == b->zsize);
  const long long count = static_cast<long long>(a->xsize) * a->ysize * a->zsize;
  FUZZ_CHECK(std::equal(a->data, a->data + count, b->data));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetAllocationLimitBytes(kFuzzAllocationLimit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string input_path = ScratchDir() + "/input.scn";
  const std::string copy_path = ScratchDir() + "/copy.scn";
  WriteWholeFile(input_path, data, size);

  Scene* scene = nullptr;
  if (!RunUntilFatalEnd([&] { scene = ReadScene(input_path.c_str()); }, {kImageCoreStatus})) {
    return 0;
  }
  CheckWhole(scene);
  const long long voxels = static_cast<long long>(scene->xsize) * scene->ysize * scene->zsize;
  if (voxels > kMaxRoundTripVoxels) {
    DestroyScene(scene);
    return 0;
  }

  Scene* copy = nullptr;
  const bool copied = RunUntilFatalEnd(
      [&] {
        WriteScene(scene, copy_path.c_str());
        copy = ReadScene(copy_path.c_str());
      },
      {kImageCoreStatus});
  // The scene is already in memory, so writing and reading it back has nothing left to fail on.
  FUZZ_CHECK(copied);
  CheckWhole(copy);
  CheckSameVoxels(scene, copy);

  DestroyScene(copy);
  DestroyScene(scene);
  FUZZ_CHECK(scene == nullptr && copy == nullptr);
  return 0;
}
