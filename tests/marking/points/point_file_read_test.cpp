/*
 * Checks the point-file reader. ParsePointFile turns text, plus a name used in messages, into
 * PointFileLine records that each hold an upper and a lower VoxelPoint, and ReadPointFile does the
 * same for a path on disk. Text written by FormatPointFile must read back to the same end points
 * that MarkedVoxels gives. Harmless layout differences must be accepted. Every malformed file must
 * be refused with kPointFileRefused, a "name:line:" message and an emptied output vector.
 */
#include "marking/points/point_file_read.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

// Compares coordinates with exact ==, so a round trip must give back the very same doubles, not
// merely close ones.
bool SamePoint(const VoxelPoint& a, const VoxelPoint& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(ReadPointFile, GivesBackWhatTheSaveWrote) {
  // The lines include a fractional column of 91.25 and a negative zero, and the formatted text
  // must still carry them back to values that compare equal.
  const SliceLine lines[] = {{89, 0, 90, 255, 64}, {89.5, 0, 91.25, 255, 77}, {-0.0, 0, 3, 9, 2}};
  // The same slice lines map to different voxel coordinates in each orientation, so the round trip
  // is checked for both.
  for (const int orientation : {kOrientationSagittal, kOrientationAxial}) {
    SCOPED_TRACE(orientation);
    const MarkedVolumeSize size{256, 160, 181};
    std::vector<PointFileLine> read;
    const ReadStatus status =
        ParsePointFile(FormatPointFile(lines, 3, orientation, size), "p_msp.txt", &read);
    ASSERT_TRUE(status.ok()) << status.message;
    // MarkedVoxels lists the upper end and then the lower end of each line, so PointFileEndPoints
    // must flatten the read lines in that same order for the index-by-index comparison.
    const std::vector<VoxelPoint> want = MarkedVoxels(lines, 3, orientation, size);
    const std::vector<VoxelPoint> got = PointFileEndPoints(read);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(SamePoint(got[i], want[i])) << i;
  }
}

TEST(ReadPointFile, AcceptsHarmlessVariations) {
  // Each text announces one line. Surrounding spaces, tabs, a missing last newline, CRLF endings,
  // trailing blank lines and spellings such as 1.0, 5e0 and 6.000 must all read to the same two
  // points.
  const char* const texts[] = {
      "1\n1 2 3 \t 4 5 6\n",
      "1\n1 2 3 \t 4 5 6",                        // no final line break
      "1\r\n1 2 3\t4 5 6\r\n",                    // carriage returns, tab alone
      "  1  \n  1.0 2 3 4 5e0 6.000  \n\n \t\n",  // spaces around, blank lines after the last
  };
  for (const char* text : texts) {
    std::vector<PointFileLine> read;
    const ReadStatus status = ParsePointFile(text, "f", &read);
    ASSERT_TRUE(status.ok()) << text << ": " << status.message;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(SamePoint(read[0].upper, VoxelPoint{1, 2, 3}));
    EXPECT_TRUE(SamePoint(read[0].lower, VoxelPoint{4, 5, 6}));
  }
  // The vector starts with one stale entry, so the check below shows that a count of zero clears
  // it rather than keeping old lines.
  std::vector<PointFileLine> read{PointFileLine{}};
  EXPECT_TRUE(ParsePointFile("0\n", "f", &read).ok());
  EXPECT_TRUE(read.empty());
}

TEST(ReadPointFile, RefusesMalformedFilesNamingTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "p.txt:1: the file is empty, expected the number of lines"},
      {"two\n", "p.txt:1: the first line must hold the number of lines, found \"two\""},
      {"2 3\n", "p.txt:1: the first line must hold the number of lines, found \"2 3\""},
      {"-1\n", "p.txt:1: the first line must hold the number of lines, found \"-1\""},
      {"1.5\n", "p.txt:1: the first line must hold the number of lines, found \"1.5\""},
      {"99999999999999999999\n",
       "p.txt:1: the first line must hold the number of lines, found \"99999999999999999999\""},
      {"\n1 2 3 4 5 6\n", "p.txt:1: the first line must hold the number of lines, found \"\""},
      {"2\n1 2 3 4 5 6\n", "p.txt:2: the file announces 2 lines but ends after 1"},
      {"1\n", "p.txt:1: the file announces 1 lines but ends after 0"},
      {"2\n1 2 3 4 5 6\n\n1 2 3 4 5 6\n",
       "p.txt:3: expected 6 numbers (upper x y z, lower x y z), found 0 words"},
      {"1\n1 2 3 4 5\n", "p.txt:2: expected 6 numbers (upper x y z, lower x y z), found 5 words"},
      {"1\n1 2 3 4 5 6 7\n",
       "p.txt:2: expected 6 numbers (upper x y z, lower x y z), found 7 words"},
      {"1\n1 2 3 4 5 6,5\n", "p.txt:2: \"6,5\" is not a number"},  // a comma locale's decimals
      {"1\n1 2 3 4 +5 6\n", "p.txt:2: \"+5\" is not a number"},
      {"1\n1 2 3 4 0x5 6\n", "p.txt:2: \"0x5\" is not a number"},
      {"1\n1 2 3\v 4 5 6\n", "p.txt:2: \"3?\" is not a number"},
      {"1\n1 2 nan 4 5 6\n", "p.txt:2: \"nan\" is not a coordinate (finite, at most 1e9 in size)"},
      {"1\n1 2 3 -inf 5 6\n",
       "p.txt:2: \"-inf\" is not a coordinate (finite, at most 1e9 in size)"},
      {"1\n1 2 3 4 1e400 6\n", "p.txt:2: \"1e400\" is not a number"},
      {"1\n1 2 3 4 2e9 6\n", "p.txt:2: \"2e9\" is not a coordinate (finite, at most 1e9 in size)"},
      {"1\n1 2 3 4 5 6\n1 2 3 4 5 6\n",
       "p.txt:3: the file announces 1 lines but goes on with \"1 2 3 4 5 6\""},
      {"1\n1 2 3 4 5 6\n\nx\n", "p.txt:4: the file announces 1 lines but goes on with \"x\""},
      {"1\n1 2 3 4 5 \x01\xff\n", "p.txt:2: \"??\" is not a number"},
  };
  // After every refusal the output must hold no lines, whatever was read before the faulty line.
  for (const Case& c : cases) {
    std::vector<PointFileLine> read;
    const ReadStatus status = ParsePointFile(c.text, "p.txt", &read);
    EXPECT_EQ(status.exit_status, kPointFileRefused) << c.text;
    EXPECT_EQ(status.message, c.message);
    EXPECT_TRUE(read.empty()) << c.text;
  }
}

TEST(ReadPointFile, FileThatCannotBeReadIsNamed) {
  // The folder string is joined to file names with no separator added. Passing the folder itself
  // to the reader must fail as a directory.
  const std::string folder = testing::TempDir();
  std::vector<PointFileLine> read;
  const std::string missing = folder + "no_such_msp.txt";
  // An open failure reports the path followed by the system's error text in parentheses.
  EXPECT_EQ(ReadPointFile(missing, &read).message,
            missing + ": cannot be read (No such file or directory)");
  EXPECT_EQ(ReadPointFile(folder, &read).message, folder + ": cannot be read (Is a directory)");

  const std::string path = folder + "read_test_msp.txt";
  // Written in the saved layout (six decimals, a tab between the two points) to show that
  // ReadPointFile parses a real file the way ParsePointFile parses text.
  std::ofstream(path) << "1\n0.000000 64.000000 89.000000 \t 255.000000 64.000000 90.000000\n";
  const ReadStatus status = ReadPointFile(path, &read);
  ASSERT_TRUE(status.ok()) << status.message;
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(SamePoint(read[0].lower, VoxelPoint{255, 64, 90}));
  std::remove(path.c_str());
}

}  // namespace
