// A file that declares a volume beyond the allocation cap must fail with the reader's documented
// message and status before anything of that size is requested, however much memory the machine
// has: through the returning readers, and through the process-ending ones with their exit. The cap
// is lowered to 64 MiB so that the declared volumes would fit in memory if it were not consulted.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imagecore/error.h"
#include "imagecore/scene.h"
#include "imagecore/scn_file.h"
#include "import/analyze.h"
#include "import/analyze_header_layout.h"
#include "request_probe.h"

namespace {

constexpr std::size_t kLimit = 64u << 20;

// Ends the child of a death test with the reader's failure, as its process-ending form does, but
// adds a line to standard error after a request above the cap, so that the exact-message match
// fails.
[[noreturn]] void ExitLikeTheReader(const ReadStatus& status) {
  if (LargestAllocationRequest() > kLimit) {
    std::fprintf(stderr, "requested %zu bytes\n", LargestAllocationRequest());
  }
  ExitWithStatus(status);
}

class AllocationCapDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  std::string WriteFile(const std::string& name, const std::string& content) {
    const std::string path =
        (std::filesystem::temp_directory_path() /
         (std::string("dorvane_cap_") +
          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name))
            .string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    paths_.push_back(path);
    return path;
  }

  void TearDown() override {
    for (const std::string& path : paths_) std::remove(path.c_str());
  }

 private:
  std::vector<std::string> paths_;
};

void ReadSceneUnderCap(const std::string& path) {
  SetAllocationLimitBytes(kLimit);
  Scene* scene = nullptr;
  const ReadStatus status = TryReadScene(path.c_str(), &scene);
  if (status.ok()) DestroyScene(scene);
  ExitLikeTheReader(status);
}

struct SceneCase {
  const char* name;
  const char* header;
  const char* message;
};

// 1024 x 1024 x 64 voxels need 256 MiB as 32-bit integers; 1024 x 1025 x 16 need one row of
// slices more than the 64 MiB that the cap still allows.
const SceneCase kSceneCases[] = {
    {"voxel_array_above_cap", "SCN\n1024 1024 64\n1 1 1\n8\n",
     "^Error:Cannot allocate memory space in AllocIntArray\n$"},
    {"voxel_array_just_above_cap", "SCN\n1024 1025 16\n1 1 1\n16\n",
     "^Error:Cannot allocate memory space in AllocIntArray\n$"},
    // 2^23 * 2^20 * 2^20 is 2^63: a 64-bit product of the three sizes wraps to a negative count.
    {"voxel_count_beyond_64_bits", "SCN\n8388608 1048576 1048576\n1 1 1\n8\n",
     "^Error:Too many voxels in SCN header in ReadScene\n$"},
};

TEST_F(AllocationCapDeathTest, SceneBeyondCapOrCountEndsWithoutTheRequest) {
  for (const SceneCase& c : kSceneCases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFile(c.name, c.header);
    EXPECT_EXIT(ReadSceneUnderCap(path), ::testing::ExitedWithCode(255), c.message);
  }
}

TEST_F(AllocationCapDeathTest, SceneSizesWhoseProductWrapsAreRefused) {
  EXPECT_EXIT(CreateScene(1 << 23, 1 << 20, 1 << 20), ::testing::ExitedWithCode(255),
              "^Error:Too many elements for a 32-bit count in CreateScene\n$");
}


void ImportUnderCap(const std::string& header_path, const std::string& output_path) {
  SetAllocationLimitBytes(kLimit);
  ExitLikeTheReader(TryConvertAnalyze(header_path.c_str(), output_path.c_str(), 16));
}

// The import converts row by row and never holds the volume, so its guard is the sample count:
// beyond 32 bits it refuses the header before opening the image file or the output.
TEST_F(AllocationCapDeathTest, AnalyzeVolumeBeyondCountEndsWithoutTheRequest) {
  // Little-endian 8-bit samples, with an empty image file beside the header.
  const std::string header_path = WriteFile("volume.hdr", "");
  const AnalyzeHeader header{kAnalyzeHeaderBytes, 8, {3, 32767, 32767, 32767, 1}, {1, 1, 1}, 0, 2};
  ASSERT_TRUE(WriteAnalyzeHeader(header_path.c_str(), header));
  WriteFile("volume.img", "");
  const std::string output_path = header_path.substr(0, header_path.size() - 3) + "scn";
  EXPECT_EXIT(ImportUnderCap(header_path, output_path), ::testing::ExitedWithCode(2),
              "^\\*\\* This volume has too many samples, I can't convert it\\.\n$");
  EXPECT_FALSE(std::filesystem::exists(output_path));
}

}  // namespace
