// The one description of the Analyze 7.5 header: its fields end where the header does, and what the
// one writer writes the reader reads back, in either byte order.
#include "import/analyze_header_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "import/analyze.h"
#include "tests/import/analyze_pair.h"

namespace {

// The layout may have no padding past its last field: smin, 32 bits wide, must end exactly at
// kAnalyzeHeaderBytes. The field offsets are pinned to 40, 70, 72 and 80.
TEST(AnalyzeHeaderLayoutTest, FieldsFillTheHeaderExactly) {
  EXPECT_EQ(sizeof(AnalyzeHeaderLayout), static_cast<size_t>(kAnalyzeHeaderBytes));
  EXPECT_EQ(offsetof(AnalyzeHeaderLayout, smin) + sizeof(int32_t),
            static_cast<size_t>(kAnalyzeHeaderBytes));
  EXPECT_EQ(kAnalyzeDimAt, 40);
  EXPECT_EQ(kAnalyzeDatatypeAt, 70);
  EXPECT_EQ(kAnalyzeBitpixAt, 72);
  EXPECT_EQ(kAnalyzeVoxelSizesAt, 80);
}

TEST(AnalyzeHeaderLayoutTest, WrittenHeaderReadsBackInEitherByteOrder) {
  const std::string dir = MakeTempFolder();
  for (int order : {0, 1}) {
    SCOPED_TRACE(order);
    // 300 needs two bytes, so it reads back correctly only when both bytes land in the right
    // order.
    const AnalyzeHeader written{kAnalyzeHeaderBytes, 32, {4, 7, 300, 2, 1}, {0.5f, 1.25f, 3.0f},
                                order, 16};
    const std::string path = dir + "/written.hdr";
    ASSERT_TRUE(WriteAnalyzeHeader(path.c_str(), written));
    AnalyzeHeader read{};
    ASSERT_TRUE(TryReadAnalyzeHeader(path.c_str(), &read).ok());
    EXPECT_EQ(read.sizeof_hdr, written.sizeof_hdr);
    EXPECT_EQ(read.bitpix, written.bitpix);
    EXPECT_EQ(read.datatype, written.datatype);
    EXPECT_EQ(read.big_endian, order);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(read.dim[i], written.dim[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read.pixdim[i], written.pixdim[i]) << i;
  }
  // A path inside a missing folder makes the writer return false.
  EXPECT_FALSE(WriteAnalyzeHeader((dir + "/no/such/folder.hdr").c_str(), AnalyzeHeader{}));
  RemoveFolder(dir);
}

}  // namespace
