// The open's read step for each format: the values of the readers' chain on good files, and on
// damaged ones the very failure (status and message) that the format's own reader returns.
#include "marking/open/marked_volume_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "imagecore/scn_file.h"
#include "import/analyze.h"
#include "tests/marking/open/open_test_support.h"
#include "tests/import/analyze_pair.h"

namespace {

// Gives each test a fresh temporary folder for the files it writes, removed afterwards.
class MarkedVolumeOpenTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempFolder(); }
  void TearDown() override { RemoveFolder(dir_); }

  // Compares the volume's sizes, voxel sizes and values with the SCN scene `read` stretched.
  static void ExpectStretchedScene(const MarkedVolume* got, Scene* read) {
    // The marked volume keeps the scene's sizes and voxel sizes, and only its values are
    // stretched, so the values are compared with ReferenceMarkedScene of the same scene.
    ASSERT_EQ(got->stored.size[0], read->xsize);
    ASSERT_EQ(got->stored.size[1], read->ysize);
    ASSERT_EQ(got->stored.size[2], read->zsize);
    EXPECT_FLOAT_EQ(got->dx, read->dx);
    EXPECT_FLOAT_EQ(got->dz, read->dz);
    Scene* want = ReferenceMarkedScene(read, false);
    // Counted in 64 bits, so that multiplying the three int sizes cannot overflow int.
    const int64_t n = int64_t{want->xsize} * want->ysize * want->zsize;
    for (int64_t i = 0; i < n; ++i) ASSERT_EQ(got->values[i], want->data[i]) << "voxel " << i;
    DestroyScene(want);
  }

  // Fails the test unless `read` refuses the file at `path` with the status `want` that the
  // format's own reader gives, and leaves no volume.
  static void ExpectFailsAs(ReadStatus (*read)(const char*, MarkedVolume**, const ReadProgress&),
                            const std::string& path, const ReadStatus& want) {
    // Pointing got at itself gives a non-null value that the read cannot have produced, so the
    // final check proves that a failing read sets it to null.
    MarkedVolume* got = reinterpret_cast<MarkedVolume*>(&got);  // must be cleared
    const ReadStatus status = read(path.c_str(), &got, nullptr);
    EXPECT_EQ(status.exit_status, want.exit_status);
    EXPECT_EQ(status.message, want.message);
    EXPECT_EQ(got, nullptr);
  }

  std::string dir_;
};

// The cases keep their values within 8-bit, 16-bit and 32-bit ranges, one of them with all voxels
// negative, and each is compared with the SCN reader's scene after stretching.
TEST_F(MarkedVolumeOpenTest, ScnOfEveryDepthEqualsTheReaderStretched) {
  const struct {
    const char* name;
    int (*voxel)(int i);
  } cases[] = {
      {"8 bits", [](int i) { return i % 200; }},
      {"16 bits", [](int i) { return i * 97 % 30000; }},
      {"32 bits with negatives", [](int i) { return i * 7919 % 200000 - 50000; }},
      {"32 bits all negative (every voxel shows black)", [](int i) { return -1 - i; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene* scene = CreateScene(9, 4, 5);
    scene->dx = 0.5f;
    scene->dz = 2.0f;
    // 9 * 4 * 5 = 180 voxels, each set by the case's function of its index.
    for (int i = 0; i < 9 * 4 * 5; ++i) scene->data[i] = c.voxel(i);
    const std::string path = dir_ + "/volume.scn";
    WriteScene(scene, path.c_str());
    DestroyScene(scene);

    MarkedVolume* got = nullptr;
    const ReadStatus status = ReadMarkedScene(path.c_str(), &got, nullptr);
    ASSERT_TRUE(status.ok()) << status.message;
    Scene* read = ReadScene(path.c_str());
    ExpectStretchedScene(got, read);
    DestroyScene(read);
    DestroyMarkedVolume(got);
  }
}

TEST_F(MarkedVolumeOpenTest, AnalyzeEqualsTheConversionReadAndStretched) {
  AnalyzePair pair;
  pair.dim[1] = 11;
  pair.dim[2] = 3;
  pair.dim[3] = 4;
  pair.pixdim[0] = 0.9375f;
  pair.pixdim[2] = 1.5f;
  // The samples i * 613 % 5000 - 1000 span -1000 to 3999, so negative values are included.
  for (int i = 0; i < 11 * 3 * 4; ++i) pair.samples.push_back(i * 613 % 5000 - 1000);
  const std::string hdr_path = WriteAnalyzePair(dir_, "volume", pair);
  MarkedVolume* got = nullptr;
  const ReadStatus status = ReadMarkedAnalyze(hdr_path.c_str(), &got, nullptr);
  ASSERT_TRUE(status.ok()) << status.message;
  const std::string converted = dir_ + "/converted.scn";
  // The reference converts the pair to an SCN file with read_analyze and reads that scene back.
  read_analyze(hdr_path.c_str(), converted.c_str(), 16);
  Scene* read = ReadScene(converted.c_str());
  ExpectStretchedScene(got, read);
  DestroyScene(read);
  DestroyMarkedVolume(got);
}

TEST_F(MarkedVolumeOpenTest, DamagedAnalyzeFailsAsTheConversionDoes) {
  const struct {
    const char* name;
    std::function<void(AnalyzePair&)> damage;
    std::function<void(const std::string& dir)> after;  // applied to the written files
  } cases[] = {
      {"not an Analyze header", [](AnalyzePair& p) { p.sizeof_hdr = 347; }, nullptr},
      {"time series", [](AnalyzePair& p) { p.dim[0] = 4, p.dim[4] = 2; }, nullptr},
      {"12-bit samples", [](AnalyzePair& p) { p.bitpix = 12; }, nullptr},
      {"32-bit samples of an unknown type", [](AnalyzePair& p) { p.bitpix = 32, p.datatype = 64; },
       nullptr},
      {"image file short by one sample", [](AnalyzePair& p) { p.samples.pop_back(); }, nullptr},
      {"32-bit image file short",
       [](AnalyzePair& p) { p.bitpix = 32, p.datatype = 8, p.samples.pop_back(); }, nullptr},
      {"image file missing", nullptr,
       [](const std::string& dir) { std::filesystem::remove(dir + "/volume.img"); }},
      {"image file is a FIFO", nullptr,
       [](const std::string& dir) {
         std::filesystem::remove(dir + "/volume.img");
         mkfifo((dir + "/volume.img").c_str(), 0600);
       }},
      {"header missing", nullptr,
       [](const std::string& dir) { std::filesystem::remove(dir + "/volume.hdr"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnalyzePair pair;
    pair.dim[1] = 4;
    pair.dim[2] = 3;
    pair.dim[3] = 2;
    pair.samples.assign(4 * 3 * 2, 100.0);
    // A case sets either damage, applied before writing, or after, applied to the written files; a
    // null function is skipped.
    if (c.damage) c.damage(pair);
    const std::string hdr_path = WriteAnalyzePair(dir_, "volume", pair);
    if (c.after) c.after(dir_);
    const ReadStatus want = TryConvertAnalyze(hdr_path.c_str(), (dir_ + "/out.scn").c_str(), 16);
    // The conversion must fail on each damaged case as well, or there is no refusal for
    // ReadMarkedAnalyze to match.
    ASSERT_FALSE(want.ok());
    ExpectFailsAs(ReadMarkedAnalyze, hdr_path, want);
    // The folder is emptied between cases, so no file, FIFO or out.scn from one case is seen by
    // the next.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
  }
}

TEST_F(MarkedVolumeOpenTest, DamagedScnFailsAsTheReaderDoes) {
  const struct {
    const char* name;
    std::function<void(const std::string& path)> make;
  } cases[] = {
      {"missing", [](const std::string&) {}},
      {"not SCN", [](const std::string& p) { std::ofstream(p) << "NCS\n2 2 2\n1 1 1\n8\n"; }},
      {"a size of zero",
       [](const std::string& p) { std::ofstream(p) << "SCN\n2 0 2\n1 1 1\n8\n"; }},
      {"too many voxels",
       [](const std::string& p) { std::ofstream(p) << "SCN\n65536 65536 2\n1 1 1\n16\n"; }},
      {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ + "/volume.scn";
    // The previous case's file is removed first, because the missing case writes nothing and must
    // find no file there.
    std::filesystem::remove(path);
    c.make(path);
    Scene* scene = nullptr;
    // The wanted status comes from TryReadScene on the same file. For example, 65536 x 65536 x 2
    // declares 8,589,934,592 voxels, and the assertion below requires that read to refuse it.
    const ReadStatus want = TryReadScene(path.c_str(), &scene);
    ASSERT_FALSE(want.ok());
    ExpectFailsAs(ReadMarkedScene, path, want);
  }
}

}  // namespace
