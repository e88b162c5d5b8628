// Fuzz target: the bytes of an SCN file, read with TryReadScene. A scene that reads must be whole,
// agree with what TryReadSceneHeader says of the file, and survive a write and a second read
// unchanged; a file that does not read must fail with the image core's status -1 and one of its
// messages, having released everything (the fuzzer's leak check runs after every input).
#include <algorithm>
#include <cstddef>
#include <string>

#include "fuzz/support/check.h"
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

// A failure is one line of the image core's own: an "Error:..." report or the magic's refusal.
void CheckFailure(const ReadStatus& status) {
  FUZZ_CHECK(status.exit_status == kImageCoreStatus);
  FUZZ_CHECK(status.message.rfind("Error:", 0) == 0 || status.message == "Input scene must be SCN");
  FUZZ_CHECK(status.message.find('\n') == std::string::npos);
}

// The header reader and the whole reader agree on what the file declares.
void CheckHeaderAgrees(const std::string& path, const Scene* scene, const SceneHeader& read) {
  SceneHeader header;
  FUZZ_CHECK(TryReadSceneHeader(path.c_str(), &header).ok());
  FUZZ_CHECK(header.xsize == scene->xsize && header.ysize == scene->ysize &&
             header.zsize == scene->zsize);
  FUZZ_CHECK(header.depth == read.depth && header.data_offset == read.data_offset);
  FUZZ_CHECK(header.data_offset > 0);
}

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
  SceneHeader header;
  const ReadStatus status = TryReadScene(input_path.c_str(), &scene, &header);
  if (!status.ok()) {
    CheckFailure(status);
    FUZZ_CHECK(scene == nullptr);
    SceneHeader header_only;
    const ReadStatus header_status = TryReadSceneHeader(input_path.c_str(), &header_only);
    // Only the allocation can fail once the header has been read.
    if (header_status.ok()) FUZZ_CHECK(status.message.find("Cannot allocate") != std::string::npos);
    if (!header_status.ok()) FUZZ_CHECK(header_status.message == status.message);
    return 0;
  }
  CheckWhole(scene);
  CheckHeaderAgrees(input_path, scene, header);
  const long long voxels = static_cast<long long>(scene->xsize) * scene->ysize * scene->zsize;
  if (voxels > kMaxRoundTripVoxels) {
    DestroyScene(scene);
    return 0;
  }

  // The scene is already in memory, so writing and reading it back has nothing left to fail on
  // (a failed write would end the process, which the fuzzer reports).
  WriteScene(scene, copy_path.c_str());
  Scene* copy = nullptr;
  FUZZ_CHECK(TryReadScene(copy_path.c_str(), &copy).ok());
  CheckWhole(copy);
  CheckSameVoxels(scene, copy);

  DestroyScene(copy);
  DestroyScene(scene);
  FUZZ_CHECK(scene == nullptr && copy == nullptr);
  return 0;
}
