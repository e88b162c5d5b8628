// Samples read straight from a file into the marked volume against the chain they replace: the
// Analyze conversion to a 16-bit SCN file, the SCN reader, MaximumValue3 and LinearStretch3.
#include "marking/open/stretched_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imagecore/byte_order.h"
#include "imagecore/intensity.h"
#include "imagecore/scn_file.h"
#include "import/analyze.h"
#include "tests/import/analyze_pair.h"
#include "tests/marking/open/open_test_support.h"

namespace {

// SetUp gives each test a fresh temporary folder and TearDown removes it, so the fixed names
// written there never meet files left by another test.
class StretchedReadTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempFolder(); }
  void TearDown() override { RemoveFolder(dir_); }

  // The stretched voxels of the file as the original chain gives them, in stored order.
  std::vector<int> ReferenceOfScn(const std::string& scn_path) {
    Scene* read = ReadScene(scn_path.c_str());
    Scene* want = ReferenceMarkedScene(read, false);
    // The voxel count is widened to 64 bits before the multiply. The values are copied out so that
    // both scenes can be freed before returning.
    std::vector<int> values(want->data,
                            want->data + int64_t{want->xsize} * want->ysize * want->zsize);
    DestroyScene(want);
    DestroyScene(read);
    return values;
  }

  std::vector<int> ReferenceOfAnalyze(const std::string& hdr_path) {
    // The Analyze pair goes through the 16-bit SCN conversion and the SCN reader, so it takes
    // exactly the chain that the direct read replaces.
    const std::string converted = dir_ + "/converted.scn";
    read_analyze(hdr_path.c_str(), converted.c_str(), 16);
    return ReferenceOfScn(converted);
  }

  // How an Analyze pair's image file stores its samples, from its header.
  StoredSamples AnalyzeSamples(const std::string& hdr_path, int fd) {
    // read_hdr fills the hdr read by the lines below. It is called for each pair, so the kind
    // always matches the file just written.
    read_hdr(hdr_path.c_str(), 16);
    SampleKind kind = SampleKind::kSigned16;
    if (hdr.bitpix == 8) kind = SampleKind::kUnsigned8;
    // Bit depth picks the kind. 8 bits is unsigned. 32 bits is float when datatype is 16 and
    // signed otherwise. Any other depth stays signed 16.
    if (hdr.bitpix == 32) kind = hdr.datatype == 16 ? SampleKind::kFloat32 : SampleKind::kSigned32;
    // The offset is 0 because the .img file holds only samples. Bytes are flagged for swapping
    // when the header's byte order differs from the host's. The last two flags are true here and
    // false for SCN.
    return StoredSamples{fd,
                         0,
                         StoredSize{{hdr.dim[1], hdr.dim[2], hdr.dim[3]}},
                         kind,
                         (hdr.big_endian != 0) != kHostIsBigEndian,
                         true,
                         true};
  }

  // How an SCN file of `depth` bits stores its samples: the data are its last bytes.
  StoredSamples ScnSamples(const std::string& path, int fd, StoredSize size, int depth,
                           int64_t missing_bytes = 0) {
    // depth / 8 gives bytes per sample: 2 at 16 bits, 1 at 8 bits.
    const int64_t bytes = int64_t{size.size[0]} * size.size[1] * size.size[2] * (depth / 8);
    // The samples are the file's last bytes, so the offset is the file size minus the data size.
    // Adding back missing_bytes keeps the offset of the uncut file. Example: a 4×4×4 16-bit volume
    // has 128 data bytes. Cut by 3, the offset is (size − 3) + 3 − 128, the same as before the
    // cut.
    const int64_t offset =
        static_cast<int64_t>(std::filesystem::file_size(path)) + missing_bytes - bytes;
    // In place of the Analyze comparison of byte orders, this field is set only on a big-endian
    // host.
    return StoredSamples{fd,
                         offset,
                         size,
                         depth == 8 ? SampleKind::kUnsigned8 : SampleKind::kSigned16,
                         kHostIsBigEndian,
                         false,
                         false};
  }

  // Checks every voxel in stored order, then the 256-bin histogram. The reference values are
  // already stretched onto 0..255, so they index the bins directly.
  static void ExpectValues(const MarkedVolume* got, const std::vector<int>& want) {
    const int64_t n = int64_t{got->stored.size[0]} * got->stored.size[1] * got->stored.size[2];
    ASSERT_EQ(static_cast<size_t>(n), want.size());
    int64_t counts[256] = {};
    for (int64_t i = 0; i < n; ++i) {
      // ASSERT stops at the first wrong voxel instead of reporting every later one.
      ASSERT_EQ(got->values[i], want[i]) << "voxel " << i;
      ++counts[want[i]];
    }
    for (int b = 0; b < 256; ++b) EXPECT_EQ(got->counts[b], counts[b]) << "value " << b;
  }

  std::string dir_;
};

TEST_F(StretchedReadTest, AnalyzeEqualsConversionThenStretch) {
  struct Case {
    const char* name;
    int bitpix, datatype, big_endian;
    int xsize, ysize, zsize;
    double (*sample)(int i);
  };
  // Covers each sample kind and both byte orders. The "in parts" cases hold 160 × 128 × 40 =
  // 819,200 samples each.
  const Case cases[] = {
      {"signed 16, negatives", 16, 4, 0, 7, 5, 3, [](int i) { return (i * 2311 % 9000) - 1500.0; }},
      {"signed 16, big-endian", 16, 4, 1, 6, 4, 5, [](int i) { return i * 97 % 4096 * 1.0; }},
      {"unsigned 8", 8, 2, 0, 5, 3, 4, [](int i) { return i * 29 % 256 * 1.0; }},
      {"signed 32, shifted", 32, 8, 0, 4, 6, 3, [](int i) { return i * 1234567 % 90000000 * 1.0; }},
      {"float 32, scaled", 32, 16, 1, 5, 5, 2, [](int i) { return i * 37.25 - 100.0; }},
      {"one row", 16, 4, 0, 9, 1, 4, [](int i) { return i * 311 % 2000 * 1.0; }},
      {"all zero", 16, 4, 0, 3, 3, 3, [](int) { return 0.0; }},
      // Volumes of several blocks are read in two parts, one on each core: the largest sample in
      // either part, and rows flipped across the parts' border.
      {"signed 32 rising, in parts", 32, 8, 0, 160, 128, 40, [](int i) { return i * 100.0; }},
      {"signed 16 falling, in parts", 16, 4, 0, 160, 128, 40,
       [](int i) { return 30000.0 - i / 28; }},
      {"float 32 big-endian, in parts", 32, 16, 1, 160, 128, 40,
       [](int i) { return i % 5000 * 0.5 - 10.0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnalyzePair pair;
    pair.bitpix = c.bitpix;
    pair.datatype = c.datatype;
    pair.big_endian = c.big_endian;
    pair.dim[1] = c.xsize;
    pair.dim[2] = c.ysize;
    pair.dim[3] = c.zsize;
    for (int i = 0; i < c.xsize * c.ysize * c.zsize; ++i) pair.samples.push_back(c.sample(i));
    const std::string hdr_path = WriteAnalyzePair(dir_, "volume", pair);
    // The reference is taken from the same files on disk before the direct read opens them.
    const std::vector<int> want = ReferenceOfAnalyze(hdr_path);

    const int fd = open((dir_ + "/volume.img").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    MarkedVolume* got = nullptr;
    // A null callback asks for no progress reports.
    const ReadStatus status = ReadStretchedSamples(AnalyzeSamples(hdr_path, fd), &got, nullptr);
    // The descriptor is closed before the values are checked, so the result must not depend on it
    // staying open.
    close(fd);
    ASSERT_TRUE(status.ok()) << status.message;
    ExpectValues(got, want);
    DestroyMarkedVolume(got);
  }
}

TEST_F(StretchedReadTest, ScnEqualsReadThenStretch) {
  struct Case {
    const char* name;
    int depth;
    int xsize, ysize, zsize;
    int (*voxel)(int i);
    int cut_bytes;  // removed from the end of the file
  };
  const Case cases[] = {
      {"16 bits", 16, 7, 6, 5, [](int i) { return i * 523 % 60000; }, 0},
      {"8 bits", 8, 5, 7, 3, [](int i) { return i * 7 % 256; }, 0},
      {"16 bits, file short by a sample and a half", 16, 4, 4, 4, [](int i) { return 1000 + i; },
       3},
      {"8 bits, file short by a row", 8, 6, 2, 3, [](int i) { return 255 - i; }, 6},
      {"one row", 16, 11, 1, 3, [](int i) { return i * i; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene* scene = CreateScene(c.xsize, c.ysize, c.zsize);
    for (int i = 0; i < c.xsize * c.ysize * c.zsize; ++i) scene->data[i] = c.voxel(i);
    const std::string path = dir_ + "/volume.scn";
    WriteScene(scene, path.c_str());
    DestroyScene(scene);
    // The samples are the file's last bytes, so cutting the end removes trailing samples. Cutting
    // 3 bytes at 16 bits removes a sample and a half. Cutting 6 bytes at 8 bits removes one
    // 6-voxel row.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - c.cut_bytes);
    // The reference reads the same cut file, so both sides see the same missing samples.
    const std::vector<int> want = ReferenceOfScn(path);

    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    MarkedVolume* got = nullptr;
    const StoredSize size{{c.xsize, c.ysize, c.zsize}};
    // cut_bytes is passed so that the offset is computed as for the uncut file.
    const ReadStatus status =
        ReadStretchedSamples(ScnSamples(path, fd, size, c.depth, c.cut_bytes), &got, nullptr);
    close(fd);
    ASSERT_TRUE(status.ok()) << status.message;
    ExpectValues(got, want);
    DestroyMarkedVolume(got);
  }
}

TEST_F(StretchedReadTest, ShortAnalyzeImageFailsAsTheConversionDoes) {
  for (int bitpix : {16, 32}) {
    SCOPED_TRACE(bitpix);
    AnalyzePair pair;
    pair.bitpix = bitpix;
    pair.datatype = bitpix == 16 ? 4 : 8;
    pair.dim[1] = 4;
    pair.dim[2] = 4;
    pair.dim[3] = 4;
    // 63 samples for a volume of 64 voxels, so the image file is one sample short.
    pair.samples.assign(4 * 4 * 4 - 1, 7.0);
    const std::string hdr_path = WriteAnalyzePair(dir_, "short", pair);
    const int fd = open((dir_ + "/short.img").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // `got` starts non-null, pointing at itself and never dereferenced, so the test can see that
    // the failed read reset it to null.
    MarkedVolume* got = reinterpret_cast<MarkedVolume*>(&got);  // must be cleared
    const ReadStatus status = ReadStretchedSamples(AnalyzeSamples(hdr_path, fd), &got, nullptr);
    close(fd);
    EXPECT_EQ(status.exit_status, 4);
    EXPECT_EQ(status.message, "** read error.");
    EXPECT_EQ(got, nullptr);
  }
}

TEST_F(StretchedReadTest, ProgressCountsEveryByteOfEachPass) {
  // 300 × 200 × 20 = 1,200,000 samples, or 2,400,000 bytes at 16 bits.
  Scene* scene = CreateScene(300, 200, 20);  // several blocks
  for (int i = 0; i < 300 * 200 * 20; ++i) scene->data[i] = i % 40000;
  const std::string path = dir_ + "/volume.scn";
  WriteScene(scene, path.c_str());
  DestroyScene(scene);
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::vector<int64_t> reported;
  int64_t total = 0;
  MarkedVolume* got = nullptr;
  // The callback records every count reported. It keeps only the last total, which the test
  // expects to be the same on each call.
  const ReadStatus status = ReadStretchedSamples(
      ScnSamples(path, fd, StoredSize{{300, 200, 20}}, 16), &got, [&](int64_t done, int64_t all) {
        reported.push_back(done);
        total = all;
      });
  close(fd);
  ASSERT_TRUE(status.ok());
  // 2 bytes per sample over two passes: 2 × 2 × 1,200,000 = 4,800,000.
  EXPECT_EQ(total, 2 * 2 * 300 * 200 * 20);  // two passes over 16-bit samples
  ASSERT_GT(reported.size(), 2u);
  // Each report must be strictly larger than the one before, and the last must equal the total. So
  // both passes are counted through to their final byte.
  for (size_t i = 1; i < reported.size(); ++i) EXPECT_GT(reported[i], reported[i - 1]);
  EXPECT_EQ(reported.back(), total);
  DestroyMarkedVolume(got);
}

}  // namespace
