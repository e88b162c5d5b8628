/*
 * Converts Analyze pairs with read_analyze and checks the SCN output byte by byte through
 * ReadScnFile and ScnSample, or through ReadScene for the round trip. The cases cover: the row
 * flip within each slice in both byte orders and several sample widths; integer and float samples
 * converted to 8, 16 and 32 bits; trailing image bytes being ignored; a host of the other byte
 * order, simulated by setting fio_big_endian between read_hdr and read_img; headers cut inside the
 * voxel sizes; and the seek arithmetic of fgoto_0. read_analyze and read_hdr leave the parsed
 * header in the global hdr, which several tests read or set directly.
 */
#include "import/analyze.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "analyze_pair.h"
#include "imagecore/scene.h"
#include "imagecore/scn_file.h"
#include "import/fio.h"

namespace {

class AnalyzeImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder();
    ASSERT_FALSE(dir_.empty());
    out_ = dir_ + "/out.scn";
  }
  void TearDown() override {
    // Resets fio state even when an ASSERT ended the test before its own fio_init call, so a
    // forced fio_big_endian does not carry into the next test.
    fio_init();
    RemoveFolder(dir_);
  }
  std::string dir_;
  std::string out_;
};

// Distinct, recognisable values for every sample of a volume, within the sample type's range.
std::vector<double> PatternSamples(int n, int r, int s, int bitpix) {
  // Each value is 7x + 131y + 1009z; for example, (1, 2, 3) gives 3296. That becomes 224 for 8
  // bits after % 256, -13088 for 16 bits after subtracting 16384, and -46704 for 32 bits. The 16-
  // and 32-bit forms include negatives, which exercises sign handling.
  std::vector<double> samples;
  samples.reserve(static_cast<size_t>(n) * r * s);
  for (int z = 0; z < s; ++z) {
    for (int y = 0; y < r; ++y) {
      for (int x = 0; x < n; ++x) {
        const long v = 7L * x + 131L * y + 1009L * z;
        samples.push_back(bitpix == 8 ? v % 256 : bitpix == 16 ? v % 32768 - 16384 : v - 50000);
      }
    }
  }
  return samples;
}

// bitpix is the sample width in the image file; bits is the output depth.
struct LayoutCase {
  const char* name;
  int big_endian;
  int dim[5];
  int bitpix;
  int bits;
  const char* image_extension;
};

// Every sample keeps its value (the depth holds it) and lands at (x, R - 1 - y, z).
TEST_F(AnalyzeImportTest, RowsAreFlippedWithinEachSliceInEveryLayout) {
  const std::vector<LayoutCase> cases = {
      {"8-bit little-endian to 16", 0, {3, 5, 4, 3, 1}, 8, 16, "img"},
      {"8-bit big-endian to 8", 1, {3, 5, 4, 3, 1}, 8, 8, "img"},
      {"16-bit big-endian to 16", 1, {3, 6, 3, 2, 1}, 16, 16, "img"},
      {"16-bit little-endian to 32", 0, {3, 6, 3, 2, 1}, 16, 32, "img"},
      {"32-bit big-endian to 32", 1, {3, 4, 4, 2, 1}, 32, 32, "img"},
      {"four dimensions with one time point", 0, {4, 3, 2, 2, 1}, 16, 16, "img"},
      {"image file spelled IMG", 0, {3, 2, 3, 1, 1}, 16, 16, "IMG"},
      {"image file spelled Img", 1, {3, 2, 3, 1, 1}, 16, 16, "Img"},
      {"single voxel", 0, {3, 1, 1, 1, 1}, 16, 16, "img"},
      // Slices larger than one read block are converted in several blocks per slice.
      {"slice larger than a block", 1, {3, 512, 600, 2, 1}, 16, 16, "img"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnalyzePair pair;
    std::copy(c.dim, c.dim + 5, pair.dim);
    pair.bitpix = c.bitpix;
    // The 32-bit cases use datatype 8 so WriteSample writes integers rather than floats.
    pair.datatype = c.bitpix == 32 ? 8 : 4;
    pair.big_endian = c.big_endian;
    pair.image_extension = c.image_extension;
    const int n = c.dim[1], r = c.dim[2], s = c.dim[3];
    pair.samples = PatternSamples(n, r, s, c.bitpix);
    const std::string header = WriteAnalyzePair(dir_, c.name, pair);

    ASSERT_EQ(read_analyze(header.c_str(), out_.c_str(), c.bits), 0);
    // read_analyze leaves the parsed header in hdr, including the byte order it detected.
    EXPECT_EQ(hdr.big_endian, c.big_endian);

    const ScnFile scn = ReadScnFile(out_);
    ASSERT_TRUE(scn.ok);
    // The default voxel sizes of 1 print with four decimals.
    EXPECT_EQ(scn.header, "SCN\n" + std::to_string(n) + " " + std::to_string(r) + " " +
                              std::to_string(s) + "\n1.0000 1.0000 1.0000\n" +
                              std::to_string(c.bits) + "\n");
    ASSERT_EQ(scn.data.size(), static_cast<size_t>(n) * r * s * (c.bits / 8));
    // Keeps the low bits of each sample; at 16 bits the mask 0xFFFF turns -16384 into 0xC000. At
    // 32 bits the whole value is kept, since 1u << 32 would not be defined.
    const std::uint32_t mask = c.bits == 32 ? 0xFFFFFFFFu : (1u << c.bits) - 1;
    int mismatches = 0;
    for (int z = 0; z < s; ++z) {
      for (int y = 0; y < r; ++y) {
        for (int x = 0; x < n; ++x) {
          const long in = x + static_cast<long>(n) * (y + static_cast<long>(r) * z);
          // The output row is r - 1 - y within the same slice; with r = 4, row 0 lands on row 3.
          const long out = x + static_cast<long>(n) * (r - 1 - y + static_cast<long>(r) * z);
          const std::uint32_t want =
              static_cast<std::uint32_t>(static_cast<std::int32_t>(pair.samples[in])) & mask;
          // Only the first three mismatches per case are reported, but every one is counted.
          if (ScnSample(scn, out, c.bits) != want && ++mismatches <= 3) {
            ADD_FAILURE() << "voxel " << x << "," << y << "," << z;
          }
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST_F(AnalyzeImportTest, HeadScanInBothByteOrdersGivesTheSameFile) {
  std::string first;
  for (int order : {0, 1}) {
    SCOPED_TRACE(order);
    AnalyzePair pair;
    // A 256 x 256 x 12 volume of 8-bit samples of datatype 2; dim[0] is 3.
    const int dims[5] = {3, 256, 256, 12, 1};
    std::copy(dims, dims + 5, pair.dim);
    pair.bitpix = 8;
    pair.datatype = 2;
    pair.pixdim[0] = pair.pixdim[1] = 0.9375f;
    pair.pixdim[2] = 1.5f;
    pair.big_endian = order;
    pair.samples = PatternSamples(256, 256, 12, 8);
    const std::string header = WriteAnalyzePair(dir_, "brain" + std::to_string(order), pair);
    ASSERT_EQ(read_analyze(header.c_str(), out_.c_str(), 16), 0);

    const ScnFile scn = ReadScnFile(out_);
    ASSERT_TRUE(scn.ok);
    EXPECT_EQ(scn.header, "SCN\n256 256 12\n0.9375 0.9375 1.5000\n16\n");
    ASSERT_EQ(scn.data.size(), 256u * 256u * 12u * 2u);
    // Sample (x, y, z) of the image file is found at (x, 255 - y, z).
    EXPECT_EQ(ScnSample(scn, 0 + 256L * (255 + 256L * 0), 16), pair.samples[0]);
    // (17, 40, 10) maps to (17, 215, 10), since 255 - 40 = 215.
    const long in = 17 + 256L * (40 + 256L * 10);
    EXPECT_EQ(ScnSample(scn, 17 + 256L * (215 + 256L * 10), 16), pair.samples[in]);
    const std::string bytes(scn.data.begin(), scn.data.end());
    if (order == 0) {
      first = bytes;
    } else {
      // 8-bit samples have no byte order, so both files must hold identical data bytes.
      EXPECT_TRUE(bytes == first);
    }
  }
}

struct ConversionCase {
  const char* name;
  int bitpix;
  int datatype;
  std::vector<double> samples;
  int bits;
  std::vector<std::uint32_t> expected;  // output samples as unsigned values of `bits` width
};

const double kNan = std::numeric_limits<double>::quiet_NaN();

TEST_F(AnalyzeImportTest, SamplesConvertToTheOutputDepth) {
  // Integer examples: 16-bit 300 is 0x012C, so keeping the high byte gives 1, and -1 gives 255. At
  // 8 bits, 1000 >> 2 = 250, 7 >> 2 = 1 and -4 >> 2 = -1, written as 255; at 16 bits, 100000 >> 2
  // = 25000. Floats truncate toward zero, so -2.9 becomes -2, written as 65534, and halving 65534
  // gives 32767. At 16 bits, out-of-range floats and NaN become 0x8000.
  const std::vector<ConversionCase> cases = {
      {"unsigned 8 to 32", 8, 2, {0, 200, 255}, 32, {0, 200, 255}},
      {"signed 16 at 8 keeps the high byte", 16, 4, {300, 255, -1, 0x7FFF}, 8, {1, 0, 255, 127}},
      {"signed 16 at 32 extends the sign", 16, 4, {-2, 5}, 32, {0xFFFFFFFEu, 5}},
      {"signed 32 max 1000 at 16 unchanged", 32, 8, {1000, 7, -4}, 16, {1000, 7, 65532}},
      {"signed 32 max 1000 at 8 moves 2 bits", 32, 8, {1000, 7, -4}, 8, {250, 1, 255}},
      {"signed 32 max 100000 at 16 moves 2 bits", 32, 8, {100000, 3}, 16, {25000, 0}},
      {"signed 32 max 255 at 8 unchanged", 32, 8, {255, 1}, 8, {255, 1}},
      {"signed 32 max 256 at 8 moves 1 bit", 32, 8, {256, 3}, 8, {128, 1}},
      {"signed 32 all negative keeps them", 32, 8, {-5, -1}, 8, {0xFB, 0xFF}},
      {"float max 1000 at 16 truncates", 32, 16, {1000, 2.9, -2.9}, 16, {1000, 2, 65534}},
      {"float max 65534 at 16 halves", 32, 16, {65534, 2, -3}, 16, {32767, 1, 65535}},
      {"float max 200 at 8 truncates", 32, 16, {200, -1.5, 3.7}, 8, {200, 255, 3}},
      {"float max 510 at 8 halves", 32, 16, {510, 101}, 8, {255, 50}},
      {"float out of 16-bit range is most negative",
       32,
       16,
       {-50000, kNan, 7},
       16,
       {0x8000, 0x8000, 7}},
      {"float out of range at 8 keeps the low byte", 32, 16, {-40000, 100}, 8, {0, 100}},
      {"float at 32 truncates below the int limit",
       32,
       16,
       {1e6, -2.5},
       32,
       {1000000, 0xFFFFFFFEu}},
      {"float at 32 scales above the int limit",
       32,
       16,
       {4294967294.0, 2.0, -1e10, kNan},
       32,
       {2147483647u, 0, 0x80000000u, 0x80000000u}},
  };
  for (const ConversionCase& c : cases) {
    // The output is read as little-endian whatever the input order, so each case expects the same
    // values in both orders.
    for (int order : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (order ? ", big-endian" : ", little-endian"));
      AnalyzePair pair;
      // One row holds as many samples as the case gives; the other dimensions keep their default
      // of 1.
      pair.dim[1] = static_cast<int>(c.samples.size());
      pair.bitpix = c.bitpix;
      pair.datatype = c.datatype;
      pair.big_endian = order;
      pair.samples = c.samples;
      const std::string header = WriteAnalyzePair(dir_, "conv", pair);
      ASSERT_EQ(read_analyze(header.c_str(), out_.c_str(), c.bits), 0);
      const ScnFile scn = ReadScnFile(out_);
      ASSERT_TRUE(scn.ok);
      ASSERT_EQ(scn.data.size(), c.samples.size() * (c.bits / 8));
      std::vector<std::uint32_t> got;
      for (size_t i = 0; i < c.samples.size(); ++i) got.push_back(ScnSample(scn, i, c.bits));
      EXPECT_EQ(got, c.expected);
    }
  }
}

// The volume loading reads the converted file back with the SCN reader: 8- and 16-bit samples
// come back unsigned, so a negative sample returns as its bit pattern.
TEST_F(AnalyzeImportTest, ConvertedFileReadsBackAsTheFlippedVolume) {
  AnalyzePair pair;
  const int dims[5] = {3, 4, 3, 2, 1};
  std::copy(dims, dims + 5, pair.dim);
  pair.pixdim[0] = 0.9375f;
  pair.pixdim[1] = 1.25f;
  pair.pixdim[2] = 3.0f;
  pair.big_endian = 1;
  pair.samples = PatternSamples(4, 3, 2, 16);
  const std::string header = WriteAnalyzePair(dir_, "roundtrip", pair);
  for (int bits : {8, 16, 32}) {
    SCOPED_TRACE(bits);
    ASSERT_EQ(read_analyze(header.c_str(), out_.c_str(), bits), 0);
    testing::internal::CaptureStdout();  // the reader's 32-bit warning
    Scene* scene = ReadScene(out_.c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(scene->xsize, 4);
    ASSERT_EQ(scene->ysize, 3);
    ASSERT_EQ(scene->zsize, 2);
    EXPECT_EQ(scene->dx, 0.9375f);
    EXPECT_EQ(scene->dy, 1.25f);
    EXPECT_EQ(scene->dz, 3.0f);
    for (int z = 0; z < 2; ++z) {
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
          const int s = static_cast<int>(pair.samples[x + 4 * (y + 3 * z)]);
          // 8-bit output keeps the high byte and 16-bit output keeps the low 16 bits, both read
          // back unsigned. For example, -16384 comes back as 192 at 8 bits and as 49152 at 16.
          const int want = bits == 8 ? (s >> 8) & 0xFF : bits == 16 ? s & 0xFFFF : s;
          // With three rows, row y is stored at row 2 - y.
          EXPECT_EQ(Voxel(scene, x, 2 - y, z), want) << x << "," << y << "," << z;
        }
      }
    }
    DestroyScene(scene);
  }
}

TEST_F(AnalyzeImportTest, ExtraImageBytesAreLeftUnread) {
  AnalyzePair pair;
  pair.dim[1] = 2;
  pair.dim[2] = 2;
  // A 2 x 2 x 1 volume takes four samples, so the three extra ones must not reach the output.
  pair.samples = {1, 2, 3, 4, 99, 98, 97};
  const std::string header = WriteAnalyzePair(dir_, "long", pair);
  ASSERT_EQ(read_analyze(header.c_str(), out_.c_str(), 16), 0);
  const ScnFile scn = ReadScnFile(out_);
  // The flipped rows give (3, 4) and then (1, 2), each a little-endian 16-bit sample.
  EXPECT_EQ(scn.data, (std::vector<unsigned char>{3, 0, 4, 0, 1, 0, 2, 0}));
}

// A big-endian host reverses the samples of little-endian files and keeps those of big-endian
// ones; on this host both then read as the byte-reversed values.
TEST_F(AnalyzeImportTest, SamplesAreReversedExactlyWhenFileAndHostOrdersDiffer) {
  for (int order : {0, 1}) {
    SCOPED_TRACE(order);
    AnalyzePair pair;
    pair.dim[1] = 3;
    pair.big_endian = order;
    pair.samples = {0x0102, 0x0300, 5};
    const std::string header = WriteAnalyzePair(dir_, "host", pair);
    // read_hdr fills hdr under the real host order before fio_big_endian is forced, so only
    // read_img acts as if the host were big-endian.
    read_hdr(header.c_str(), 16);
    fio_big_endian = 1;
    ASSERT_EQ(read_img(header.c_str(), out_.c_str(), 16), 0);
    fio_init();
    const ScnFile scn = ReadScnFile(out_);
    // Read as little-endian words, these bytes are 0x0201, 0x0003 and 0x0500, the byte reversal of
    // each input sample, for both file orders.
    EXPECT_EQ(scn.data, (std::vector<unsigned char>{1, 2, 3, 0, 0, 5}));
  }
}

TEST_F(AnalyzeImportTest, TruncatedHeaderFieldsReadAsFailureValues) {
  // Cut inside the voxel sizes: the missing ones read as NaN and are printed as such.
  AnalyzePair pair;
  pair.pixdim[0] = 2.0f;
  // 86 bytes keep the four bytes at kAnalyzeVoxelSizesAt (80), which hold the first voxel size,
  // and cut the second size short.
  pair.header_bytes = 86;
  pair.samples = {9};
  const std::string header = WriteAnalyzePair(dir_, "short", pair);
  ASSERT_EQ(read_analyze(header.c_str(), out_.c_str(), 16), 0);
  EXPECT_TRUE(std::isnan(hdr.pixdim[1]) && std::isnan(hdr.pixdim[2]));
  // The first 17 characters are "SCN\n", the default "1 1 1\n" and the first size with its space:
  // 4 + 6 + 7.
  EXPECT_EQ(ReadScnFile(out_).header.substr(0, 17), "SCN\n1 1 1\n2.0000 ");
}

TEST_F(AnalyzeImportTest, SeekTargetsTheFlippedVoxel) {
  // fgoto_0 takes the volume sizes from hdr, which is set directly here to 4 x 3 x 2 without
  // reading a header.
  hdr.dim[1] = 4;
  hdr.dim[2] = 3;
  hdr.dim[3] = 2;
  FILE* fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  // The expected offset is base + bytes * (x + 4 * ((2 - y) + 3 * z)). For (1, 1, 1) at 8 bits
  // this is 0 + 1 * (1 + 4 * (1 + 3)) = 17, written as 1 + 4 + 12.
  struct {
    int x, y, z, bits;
    long base, expected;
  } cases[] = {
      {0, 0, 0, 16, 10, 10 + 2 * 8}, {3, 2, 0, 16, 10, 10 + 2 * 3},
      {1, 1, 1, 8, 0, 1 + 4 + 12},   {0, 0, 1, 32, 5, 5 + 4 * (8 + 12)},
      {2, 0, 0, 16, 0, 2 * (2 + 8)},
  };
  for (const auto& c : cases) {
    // Each seek returns 0 and leaves the position at the computed offset.
    EXPECT_EQ(fgoto_0(c.x, c.y, c.z, fp, c.bits, c.base), 0);
    EXPECT_EQ(std::ftell(fp), c.expected);
  }
  // Offsets beyond a long, or before the start, are refused without seeking.
  EXPECT_EQ(fgoto_0(INT_MAX, INT_MIN, INT_MAX, fp, INT_MAX, 0), -1);
  // LONG_MAX plus the 16-byte offset of (0, 0, 0) would overflow.
  EXPECT_EQ(fgoto_0(0, 0, 0, fp, 16, LONG_MAX), -1);
  // y = 5 maps to row 2 - 5 = -3, which gives an offset before the start of the file.
  EXPECT_EQ(fgoto_0(0, 5, 0, fp, 16, 0), -1);
  EXPECT_EQ(fgoto_0(0, 0, 0, fp, 16, -1), -1);
  std::fclose(fp);
}

}  // namespace
