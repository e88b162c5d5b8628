// Resuming a saved marking: the point file read back into the marked slices' lines for either
// orientation, saved again byte for byte, and refused with what does not fit the volume.
#include "marking/points/point_file_resume.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>

#include "marking/points/point_file.h"

namespace {

// Parses and checks `text` as the file "p_msp.txt".
ReadStatus Resume(const std::string& text, const SliceAxes& axes, StoredSize stored,
                  std::vector<SliceLine>* out) {
  // Clears first, so a refusal from either step leaves out empty even when it arrives holding a
  // line.
  out->clear();
  std::vector<PointFileLine> lines;
  // Parsing and fitting are separate steps. A syntax fault returns before PointFileToSliceLines
  // ever sees the axes or the stored size, and both steps name the same file in their messages.
  const ReadStatus parsed = ParsePointFile(text, "p_msp.txt", &lines);
  if (!parsed.ok()) return parsed;
  return PointFileToSliceLines(lines, "p_msp.txt", axes, stored, out);
}

struct RoundTripCase {
  const char* name;
  SliceAxes axes;
  StoredSize stored;  // the volume as read
};

// Lets gtest print a case by its name instead of dumping its raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.name;
}

// Each entry pairs an orientation's slice axes with a stored size. SliceRows, SliceColumns and
// SliceCount derive the slice shape from the two together.
const RoundTripCase kRoundTrips[] = {
    {"Sagittal", SagittalSliceAxes(), {{128, 128, 96}}},
    {"Axial", AxialSliceAxes(), {{112, 128, 80}}},
    {"Coronal", CoronalSliceAxes(), {{112, 80, 128}}},
};

class PointFileRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(PointFileRoundTripTest, SavedLinesComeBackAndSaveToTheSameBytes) {
  const RoundTripCase& c = GetParam();
  // Upper points sit on row 0 and lower points on the last row, which is where the resume checks
  // require the two ends to be.
  const double last_row = SliceRows(c.axes, c.stored) - 1;
  const double last_col = SliceColumns(c.axes, c.stored) - 1;
  const int last_slice = SliceCount(c.axes, c.stored) - 1;
  // Lines on the first and last slice and column, slanting either way, a fractional column and
  // slices out of order.
  const std::vector<SliceLine> lines = {{0, 0, last_col, last_row, 0},
                                        {last_col, 0, 0, last_row, last_slice},
                                        {41, 0, 44.5, last_row, 17},
                                        {40, 0, 40, last_row, 9}};
  const std::string saved = FormatPointFile(lines.data(), int(lines.size()), c.axes, c.stored);
  std::vector<SliceLine> back;
  const ReadStatus status = Resume(saved, c.axes, c.stored, &back);
  ASSERT_TRUE(status.ok()) << status.message;
  ASSERT_EQ(back.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(back[i].upper_col, lines[i].upper_col) << i;
    EXPECT_EQ(back[i].upper_row, lines[i].upper_row) << i;
    EXPECT_EQ(back[i].lower_col, lines[i].lower_col) << i;
    EXPECT_EQ(back[i].lower_row, lines[i].lower_row) << i;
    EXPECT_EQ(back[i].slice, lines[i].slice) << i;
  }
  // Formatting the lines read back must give the very bytes saved, so the fractional column 44.5
  // and the out-of-order slices must survive unchanged.
  EXPECT_EQ(FormatPointFile(back.data(), int(back.size()), c.axes, c.stored), saved);
}

// Names each instance after its case, such as Axial, through the name field that PrintTo also
// uses.
INSTANTIATE_TEST_SUITE_P(Orientations, PointFileRoundTripTest, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(PointFileResumeTest, RefusesWhatDoesNotFitTheVolume) {
  // A sagittal volume of 40 x 30 x 20: rows x 0..39, slices y 0..29, columns z 0..19.
  const StoredSize sagittal{{40, 30, 20}};
  // An axial one of 20 x 40 x 30: columns x reversed, rows y, slices z reversed.
  const StoredSize axial{{20, 40, 30}};
  // A valid sagittal line: upper x 0, lower x 39 (the last row of a 40 x size), slice y 12 and
  // column z 9 at both ends.
  const std::string good = "0 12 9 \t 39 12 9\n";
  // Twenty-one copies of the good line, one more than the 20 slices that may be marked, even
  // though the volume has 30 slices.
  std::string many = "21\n";
  for (int i = 0; i < 21; ++i) many += good;
  struct Case {
    const char* what;
    std::string text;
    SliceAxes axes;
    StoredSize stored;
    const char* message;
  };
  // Refusals go from the line count down to single coordinates. They cover no lines, too many
  // lines, slice coordinates out of range, unequal or fractional, points outside the stored size,
  // and ends off the first or last row. With the ends swapped, the upper point's row is checked
  // first. The last three cases come from the parser and keep its messages, with the tab shown as
  // ?.
  const Case cases[] = {
      {"no lines", "0\n", SagittalSliceAxes(), sagittal,
       "p_msp.txt:1: the file holds no lines to show"},
      {"more lines than can be marked", many, SagittalSliceAxes(), sagittal,
       "p_msp.txt:1: the file holds 21 lines, more than the 20 slices that can be marked"},
      {"a y beyond the last slice", "2\n" + good + "0 30 9 \t 39 30 9\n", SagittalSliceAxes(),
       sagittal, "p_msp.txt:3: y 30 lies outside the volume (y 0..29)"},
      {"a y below the first slice", "1\n0 -1 9 \t 39 -1 9\n", SagittalSliceAxes(), sagittal,
       "p_msp.txt:2: y -1 lies outside the volume (y 0..29)"},
      {"points on two slices", "1\n0 12 9 \t 39 13 9\n", SagittalSliceAxes(), sagittal,
       "p_msp.txt:2: the two points lie on different slices (y 12 and 13)"},
      {"between two slices", "1\n0 12.5 9 \t 39 12.5 9\n", SagittalSliceAxes(), sagittal,
       "p_msp.txt:2: y 12.500000 is not a whole slice"},
      {"a column beyond the slice", "1\n0 12 20 \t 39 12 9\n", SagittalSliceAxes(), sagittal,
       "p_msp.txt:2: the upper point (0, 12, 20) lies outside the volume of 40 x 30 x 20 voxels"},
      {"a row beyond the slice", "1\n0 12 9 \t 40 12 9\n", SagittalSliceAxes(), sagittal,
       "p_msp.txt:2: the lower point (40, 12, 9) lies outside the volume of 40 x 30 x 20 voxels"},
      {"upper point off the first row", "1\n1 12 9 \t 39 12 9\n", SagittalSliceAxes(), sagittal,
       "p_msp.txt:2: the upper point's x 1 is not the first row (x 0)"},
      {"lower point off the last row (a file for fewer rows)", "1\n0 12 9 \t 38 12 9\n",
       SagittalSliceAxes(), sagittal,
       "p_msp.txt:2: the lower point's x 38 is not the last row (x 39)"},
      {"end points swapped", "1\n39 12 9 \t 0 12 9\n", SagittalSliceAxes(), sagittal,
       "p_msp.txt:2: the upper point's x 39 is not the first row (x 0)"},
      {"an axial z beyond the volume", "1\n9 0 30 \t 9 39 30\n", AxialSliceAxes(), axial,
       "p_msp.txt:2: z 30 lies outside the volume (z 0..29)"},
      {"axial rows along y", "1\n9 0 4 \t 9 38 4\n", AxialSliceAxes(), axial,
       "p_msp.txt:2: the lower point's y 38 is not the last row (y 39)"},
      {"a malformed line", "2\n" + good + "0 12 9 39 12\n", SagittalSliceAxes(), sagittal,
       "p_msp.txt:3: expected 6 numbers (upper x y z, lower x y z), found 5 words"},
      {"fewer lines than announced", "3\n" + good + good, SagittalSliceAxes(), sagittal,
       "p_msp.txt:3: the file announces 3 lines but ends after 2"},
      {"more lines than announced", "1\n" + good + good, SagittalSliceAxes(), sagittal,
       "p_msp.txt:3: the file announces 1 lines but goes on with \"0 12 9 ? 39 12 9\""},
  };
  for (const Case& c : cases) {
    // out starts with a line so that each refusal is seen to clear it.
    std::vector<SliceLine> out = {SliceLine{1, 0, 1, 39, 0}};
    const ReadStatus status = Resume(c.text, c.axes, c.stored, &out);
    EXPECT_EQ(status.exit_status, kPointFileRefused) << c.what;
    EXPECT_EQ(status.message, c.message) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
  // The same good line fits.
  std::vector<SliceLine> out;
  // The good line alone is accepted and its y 12 becomes slice 12, so each refusal above comes
  // from the coordinate its case changed.
  ASSERT_TRUE(Resume("1\n" + good, SagittalSliceAxes(), sagittal, &out).ok());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].slice, 12);
}

TEST(PointFileResumeTest, ReadsTheFileBesideTheVolume) {
  const std::string path = testing::TempDir() + "resume_test_msp.txt";
  std::ofstream(path) << "1\n0.000000 64.000000 89.000000 \t 255.000000 64.000000 90.000000\n";
  std::vector<SliceLine> out;
  // With 256 rows the line fits. Its columns 89 and 90 come back from z, its last row 255 from the
  // lower x, and its slice 64 from y.
  const ReadStatus status = ReadMarkingToResume(path, SagittalSliceAxes(), {{256, 128, 180}}, &out);
  ASSERT_TRUE(status.ok()) << status.message;
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].upper_col, 89.0);
  EXPECT_EQ(out[0].lower_col, 90.0);
  EXPECT_EQ(out[0].lower_row, 255.0);
  EXPECT_EQ(out[0].slice, 64);
  EXPECT_EQ(ReadMarkingToResume(path, SagittalSliceAxes(), {{200, 128, 180}}, &out).message,
            path +
                ":2: the lower point (255, 64, 90) lies outside the volume of 200 x 128 x 180 "
                "voxels");
  std::remove(path.c_str());
  // Once the file is removed, the read fails at opening, before any volume check.
  EXPECT_EQ(ReadMarkingToResume(path, SagittalSliceAxes(), {{256, 128, 180}}, &out).message,
            path + ": cannot be read (No such file or directory)");
}

// A point file does not say which answer to the orientation question wrote it: read through the
// answers' mappings, whichever comes first, it fits the one that wrote it and gives its lines back.
TEST(PointFileResumeTest, FindsTheMappingThatWroteTheFileAmongTheAnswers) {
  // Three distinct sizes, so the mappings differ in the sizes they give to rows, columns and
  // slices.
  const StoredSize stored{{24, 40, 30}};
  const SliceAxes answers[] = {SagittalSliceAxes(), AxialSliceAxes(), CoronalSliceAxes()};
  const std::string path = testing::TempDir() + "resume_answers_msp.txt";
  // For each mapping that writes the file, each of the three mappings is tried first in turn.
  for (int wrote = 0; wrote < 3; ++wrote) {
    const SliceAxes& axes = answers[wrote];
    // middle is half the column count. One line slants from middle - 2 to middle + 1 on slice 3,
    // and the other runs straight down column middle on slice 7.
    const double middle = SliceColumns(axes, stored) / 2, last_row = SliceRows(axes, stored) - 1;
    const std::vector<SliceLine> lines = {{middle - 2, 0, middle + 1, last_row, 3},
                                          {middle, 0, middle, last_row, 7}};
    std::ofstream(path) << FormatPointFile(lines.data(), int(lines.size()), axes, stored);
    for (int first = 0; first < 3; ++first) {
      SCOPED_TRACE(testing::Message() << "written as answer " << wrote << ", read as " << first);
      // The order tried puts first ahead and keeps the other two in index order.
      std::vector<int> order = {first};
      for (int other = 0; other < 3; ++other)
        if (other != first) order.push_back(other);
      std::vector<SliceAxes> mappings;
      for (int answer : order) mappings.push_back(answers[answer]);
      std::vector<SliceLine> back;
      // 99 shows whether the index was written. On success it must point into order, at the
      // mapping that wrote the file.
      size_t fitting = 99;
      // Success alone is not enough: the index must name the writer, so the file must fit no other
      // mapping tried before it.
      const ReadStatus status = ReadMarkingToResume(path, mappings, stored, &back, &fitting);
      ASSERT_TRUE(status.ok()) << status.message;
      ASSERT_LT(fitting, order.size());
      EXPECT_EQ(order[fitting], wrote);
      ASSERT_EQ(back.size(), lines.size());
      for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(back[i].upper_col, lines[i].upper_col);
        EXPECT_EQ(back[i].lower_col, lines[i].lower_col);
        EXPECT_EQ(back[i].slice, lines[i].slice);
      }
    }
  }
  // A file that fits none is refused for its reason through the first mapping.
  std::ofstream(path) << "1\n0 12 9 \t 40 12 9\n";
  std::vector<SliceLine> back;
  size_t fitting = 99;
  // The lower x 40 exceeds the x size 24, so no mapping fits. fitting must stay 99 and back must
  // stay empty.
  const ReadStatus status = ReadMarkingToResume(
      path, std::vector<SliceAxes>(std::begin(answers), std::end(answers)), stored, &back, &fitting);
  EXPECT_EQ(status.message,
            path + ":2: the lower point (40, 12, 9) lies outside the volume of 24 x 40 x 30 voxels");
  EXPECT_TRUE(back.empty());
  EXPECT_EQ(fitting, 99u);
  std::remove(path.c_str());
}

}  // namespace
