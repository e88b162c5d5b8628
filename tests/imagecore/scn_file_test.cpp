/*
 * Checks ReadScene and WriteScene on files in a temporary folder: the word SCN, three dimensions,
 * three voxel sizes and a bit depth separated by any white space, one separator byte, then
 * little-endian samples. Reading is tested on header variants, sample depths, short and long data
 * and each refused header; writing on the depth chosen from the voxel range and on exact bytes,
 * with round trips through ReadScene tying the two together. Refusals are death tests on exact
 * messages.
 */
#include "imagecore/scn_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using std::string;
using ::testing::ExitedWithCode;

// ReadScene prints this for depth 32 and for depth 12, which it also reads as 32 bits.
const char kDepthWarning[] =
    "Warning:32-bit data. Values may be wrong (little/big endian byte ordering) in ReadScene\n";

// Lets 0x00 and values above 127 sit in a file's contents.
string Bytes(std::initializer_list<int> values) {
  string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

class ReadSceneTest : public TempDirTest {};

struct ReadCase {
  const char* name;
  string file;
  int xsize, ysize, zsize;
  std::vector<int> voxels;
  int max_value;
  // Whether kDepthWarning must appear on standard output during the read.
  bool warns;
};

TEST_F(ReadSceneTest, ReadsHeaderVariantsAndSampleDepths) {
  // Worked values: 16-bit bytes 0x34 0x12 give 0x1234 = 4660 and 0xFF 0xFF give 65535, unsigned;
  // 32-bit FF FF FF FF gives -1 and 00 00 01 00 gives 65536; depth 12 bytes 0x10 0x27 give 10000.
  // A final sample short of bytes stays 0, and bytes past the last voxel are dropped.
  const ReadCase cases[] = {
      {"one line, 8 bits",
       "SCN 2 2 1 1 1 1 8\n" + Bytes({0x00, 0xFF, 0x80, 0x07}),
       2,
       2,
       1,
       {0, 255, 128, 7},
       255,
       false},
      {"any white space between items",
       "SCN\t2\n\n 2  1\r\n1 1 1\n\n8\n" + Bytes({1, 2, 3, 4}),
       2,
       2,
       1,
       {1, 2, 3, 4},
       4,
       false},
      {"16 bits little-endian, unsigned",
       "SCN\n2 1 1\n1 1 1\n16\n" + Bytes({0x34, 0x12, 0xFF, 0xFF}),
       2,
       1,
       1,
       {4660, 65535},
       65535,
       false},
      {"32 bits signed",
       "SCN\n2 1 1\n1 1 1\n32\n" + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0}),
       2,
       1,
       1,
       {-1, 65536},
       65536,
       true},
      {"depth 12 read as 32 bits",
       "SCN\n1 1 1\n1 1 1\n12\n" + Bytes({0x10, 0x27, 0, 0}),
       1,
       1,
       1,
       {10000},
       10000,
       true},
      // The separator is one byte: after CR LF the LF becomes the first sample.
      {"CR LF after the depth",
       "SCN\n2 1 1\n1 1 1\n8\r\n" + Bytes({5, 6}),
       2,
       1,
       1,
       {10, 5},
       10,
       false},
      {"any byte after the depth is the separator",
       "SCN 3 1 1 1 1 1 8X" + Bytes({7, 8, 9}),
       3,
       1,
       1,
       {7, 8, 9},
       9,
       false},
      {"short 8-bit data leaves zeros",
       "SCN 4 1 1 1 1 1 8\n" + Bytes({9, 8}),
       4,
       1,
       1,
       {9, 8, 0, 0},
       9,
       false},
      {"incomplete final 16-bit sample is missing",
       "SCN 3 1 1 1 1 1 16\n" + Bytes({1, 0, 2}),
       3,
       1,
       1,
       {1, 0, 0},
       1,
       false},
      {"incomplete final 32-bit sample is missing",
       "SCN 3 1 1 1 1 1 32\n" + Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF}),
       3,
       1,
       1,
       {1, 0, 0},
       1,
       true},
      {"no data at all", "SCN 2 1 1 1 1 1 8", 2, 1, 1, {0, 0}, 0, false},
      {"trailing bytes ignored",
       "SCN 1 1 2 1 1 1 8\n" + Bytes({3, 4, 5, 6}),
       1,
       1,
       2,
       {3, 4},
       4,
       false},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const string path = WriteFile("in.scn", c.file);
    // Output is captured around the read alone, so the warning is checked exactly, including its
    // absence.
    testing::internal::CaptureStdout();
    Scene* scene = ReadScene(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.warns ? kDepthWarning : "");
    EXPECT_EQ(scene->xsize, c.xsize);
    EXPECT_EQ(scene->ysize, c.ysize);
    EXPECT_EQ(scene->zsize, c.zsize);
    EXPECT_EQ(VoxelsOf(scene), c.voxels);
    EXPECT_EQ(scene->max_value, c.max_value);
    // The last row's offset of (ysize - 1) * xsize shows the scene was built with the header's
    // sizes.
    EXPECT_EQ(scene->row_offset[c.ysize - 1], (c.ysize - 1) * c.xsize);
    DestroyScene(scene);
  }
}

TEST_F(ReadSceneTest, ReadsVoxelSizesAsFloats) {
  // Sizes take any floating-point spelling, here an exponent and trailing zeros; all three are
  // exact in a float, so EXPECT_EQ can compare them.
  const string path = WriteFile("in.scn", "SCN\n1 1 1\n0.9375 2.5e-1 1.500000\n8\n" + Bytes({1}));
  Scene* scene = ReadScene(path.c_str());
  EXPECT_EQ(scene->dx, 0.9375f);
  EXPECT_EQ(scene->dy, 0.25f);
  EXPECT_EQ(scene->dz, 1.5f);
  DestroyScene(scene);
}

struct RefusedCase {
  const char* name;
  string file;
  string message;  // the exact standard error
};

TEST_F(ReadSceneTest, RefusesFilesThatAreNotScn) {
  const string not_scn = ExactMessage("Input scene must be SCN\n");
  // The first word must be exactly SCN: a longer word starting with it, another case, a shorter
  // word, an empty file and a 100,000-byte word are all refused alike.
  const RefusedCase cases[] = {
      {"magic continues", "SCNX 1 1 1 1 1 1 8\n" + Bytes({0}), not_scn},
      {"lower case", "scn 1 1 1 1 1 1 8\n" + Bytes({0}), not_scn},
      {"two letters", "SC 1 1 1 1 1 1 8\n" + Bytes({0}), not_scn},
      {"very long first word", string(100000, 'S'), not_scn},
      {"long word starting with the magic", "SCN" + string(100, 'N') + " 1 1 1", not_scn},
      {"empty file", "", not_scn},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const string path = WriteFile("bad.scn", c.file);
    EXPECT_EXIT(ReadScene(path.c_str()), ExitedWithCode(255), c.message);
  }
}

TEST_F(ReadSceneTest, RefusesBadHeaderNumbersBeforeAllocating) {
  const string dims = ErrorMessage("Invalid dimensions in SCN header", "ReadScene");
  const string sizes = ErrorMessage("Invalid voxel sizes in SCN header", "ReadScene");
  const string depth = ErrorMessage("Invalid bit depth in SCN header", "ReadScene");
  // Dimensions are checked first, then voxel sizes, then depth, each with its own message and
  // before any allocation; a dimension must be a whole number from 1 within int range, and a
  // header cut short fails on the item it stops at.
  const RefusedCase cases[] = {
      {"dimension not a number", "SCN a 1 1 1 1 1 8\n", dims},
      {"dimension zero", "SCN 2 0 1 1 1 1 8\n", dims},
      {"dimension negative", "SCN 2 1 -3 1 1 1 8\n", dims},
      {"dimension beyond int", "SCN 2 1 99999999999 1 1 1 8\n", dims},
      {"dimension with a fraction", "SCN 2.5 1 1 1 1 1 8\n", dims},
      {"header ends early", "SCN 2 1", dims},
      {"voxel count beyond 32 bits", "SCN 65536 65536 1 1 1 1 8\n",
       ErrorMessage("Too many voxels in SCN header", "ReadScene")},
      {"voxel size not a number", "SCN 1 1 1 1 x 1 8\n", sizes},
      {"voxel size missing", "SCN 1 1 1 1 1", sizes},
      {"depth not a number", "SCN 1 1 1 1 1 1 eight\n", depth},
      {"depth missing", "SCN 1 1 1 1 1 1", depth},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const string path = WriteFile("bad.scn", c.file);
    EXPECT_EXIT(ReadScene(path.c_str()), ExitedWithCode(255), c.message);
  }
}

TEST_F(ReadSceneTest, MissingFileCannotBeOpened) {
  const string path = PathTo("absent.scn");
  // Here the message is the path and the system's reason, with no place name, matched exactly.
  EXPECT_EXIT(ReadScene(path.c_str()), ExitedWithCode(255),
              ::testing::Eq("Cannot open " + path + ": No such file or directory\n"));
}

TEST_F(ReadSceneTest, HugeHeaderStopsAtTheAllocationLimit) {
  // 1.6 GB of voxels announced by a 20-byte file.
  const string path = WriteFile("huge.scn", "SCN 1000 1000 400 1 1 1 8\n");
  // ReadScene asks AllocIntArray for 400,000,000 ints from the header alone and stops at the 64
  // MiB limit, set only in the child.
  EXPECT_EXIT(
      {
        SetAllocationLimitBytes(64 << 20);
        ReadScene(path.c_str());
      },
      ExitedWithCode(255), ErrorMessage("Cannot allocate memory space", "AllocIntArray"));
}

class WriteSceneTest : public TempDirTest {};

struct DepthCase {
  std::vector<int> voxels;
  int depth;
};

TEST_F(WriteSceneTest, ChoosesTheSmallestDepthAndReadsBackUnchanged) {
  // Depth 8 holds 0 to 255 and 16 holds 0 to 65535; any value above 65535 or below 0 needs 32, so
  // {-1, 3} is written at 32 bits.
  const DepthCase cases[] = {
      {{0, 255}, 8}, {{0, 256}, 16},      {{7, 65535}, 16},         {{0, 65536}, 32},
      {{-1, 3}, 32}, {{-70000, 300}, 32}, {{INT_MIN, INT_MAX}, 32}, {{0, 0}, 8},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.voxels[0] << ", " << c.voxels[1]);
    Scene* scene = SceneOf(2, 1, 1, c.voxels);
    const string path = PathTo("out.scn");
    WriteScene(scene, path.c_str());
    const string header =
        "SCN\n2 1 1\n1.000000 1.000000 1.000000\n" + std::to_string(c.depth) + "\n";
    const string file = ReadFile(path);
    EXPECT_EQ(file.substr(0, header.size()), header);
    // Two samples of depth / 8 bytes follow the header: 2 bytes at depth 8, 8 at depth 32.
    EXPECT_EQ(file.size(), header.size() + 2 * c.depth / 8);
    EXPECT_EQ(scene->max_value, std::max(0, std::max(c.voxels[0], c.voxels[1])));

    // Captured and discarded, since 32-bit files make ReadScene print the depth warning.
    testing::internal::CaptureStdout();
    Scene* back = ReadScene(path.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(VoxelsOf(back), c.voxels);
    DestroyScene(back);
    DestroyScene(scene);
  }
}

TEST_F(WriteSceneTest, WritesLittleEndianSamplesAfterTheHeader) {
  // The largest voxel, 0x1234 = 4660, needs depth 16, so each sample takes two bytes, low first:
  // 0x34 0x12, then 0xFF 0x00; dy keeps its default 1.
  Scene* scene = SceneOf(2, 1, 1, {0x1234, 0xFF});
  scene->dx = 0.9375f;
  scene->dz = 1.5f;
  const string path = PathTo("out.scn");
  WriteScene(scene, path.c_str());
  EXPECT_EQ(ReadFile(path),
            "SCN\n2 1 1\n0.937500 1.000000 1.500000\n16\n" + Bytes({0x34, 0x12, 0xFF, 0x00}));
  DestroyScene(scene);
}

TEST_F(WriteSceneTest, RoundTripKeepsSizesAndVoxels) {
  Scene* scene = CreateScene(5, 4, 3);
  // Values (i * 7919) % 1000 lie in 0 to 999, which forces depth 16: 60 voxels of 2 bytes, the 120
  // bytes checked below.
  for (int i = 0; i < 60; ++i) scene->data[i] = (i * 7919) % 1000;
  scene->dx = 0.9375f;
  scene->dy = 1.25f;
  scene->dz = 3.0f;
  const string path = PathTo("round.scn");
  WriteFile("round.scn", string(10000, 'x'));  // an older, longer file is replaced
  WriteScene(scene, path.c_str());
  Scene* back = ReadScene(path.c_str());
  EXPECT_EQ(back->xsize, 5);
  EXPECT_EQ(back->ysize, 4);
  EXPECT_EQ(back->zsize, 3);
  EXPECT_EQ(back->dx, 0.9375f);
  EXPECT_EQ(back->dy, 1.25f);
  EXPECT_EQ(back->dz, 3.0f);
  EXPECT_EQ(VoxelsOf(back), VoxelsOf(scene));
  EXPECT_EQ(back->max_value, scene->max_value);
  // The exact length shows nothing of the older 10,000 bytes is left.
  EXPECT_EQ(ReadFile(path).size(),
            string("SCN\n5 4 3\n0.937500 1.250000 3.000000\n16\n").size() + 120);
  DestroyScene(back);
  DestroyScene(scene);
}

TEST_F(WriteSceneTest, UnwritablePathCannotBeOpened) {
  Scene* scene = CreateScene(1, 1, 1);
  const string path = PathTo("no/such/dir/out.scn");
  EXPECT_EXIT(WriteScene(scene, path.c_str()), ExitedWithCode(255),
              ErrorMessage("Cannot open file", "WriteScene"));
  DestroyScene(scene);
}

TEST(WriteSceneDeathTest, FullDiskIsAnErrorNotSilence) {
  // A small scene fails only when the stream is closed; a large one already in its writes.
  const int sizes[][3] = {{2, 1, 1}, {64, 64, 64}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size[0]);
    Scene* scene = CreateScene(size[0], size[1], size[2]);
    scene->data[0] = 1000;  // depth 16
    // /dev/full opens but fails every write for lack of space, so the error must come from a write
    // or from closing.
    EXPECT_EXIT(WriteScene(scene, "/dev/full"), ExitedWithCode(255),
                ErrorMessage("Cannot write file", "WriteScene"));
    DestroyScene(scene);
  }
}

}  // namespace
