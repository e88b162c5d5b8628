/*
 * Checks where the marked slices and their lines start. MarkedSliceY spreads n slices from
 * minslice toward maxslice, and the expected slices fit minslice + trunc(i * (maxslice - minslice
 * + 1) / n); for 64..128 in 5 the step is 65 / 5 = 13. PlaceInitialLines sets each line upright
 * through the middle column over all rows. CentreLines does the same but keeps each line's slice,
 * and DefaultMarkedRange gives the range dialog's starting rows.
 */
#include "marking/lines/slice_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects MarkedSliceY for each index from 0 to n - 1, so that a case can compare the whole
// placement at once.
std::vector<int> Slices(int minslice, int maxslice, int n) {
  std::vector<int> ys;
  for (int i = 0; i < n; ++i) ys.push_back(MarkedSliceY(minslice, maxslice, n, i));
  return ys;
}

TEST(SlicePlacement, EvenlySpacedWithTruncationTowardZero) {
  struct Case {
    int minslice, maxslice, n;
    std::vector<int> want;
  };
  // For 100..101 in 5 the step is 0.4, so the offsets 0, 0.4, 0.8, 1.2 and 1.6 truncate to 0, 0,
  // 0, 1 and 1. For 42..42 in 4 the step is 0.25, and no slice leaves 42.
  const Case cases[] = {
      {64, 128, 5, {64, 77, 90, 103, 116}},
      {100, 101, 5, {100, 100, 100, 101, 101}},
      {100, 50, 5, {100, 91, 81, 71, 61}},  // q = -9.8, cut toward zero
      {42, 42, 4, {42, 42, 42, 42}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Slices(c.minslice, c.maxslice, c.n), c.want)
        << c.minslice << ".." << c.maxslice << " in " << c.n;
  }
}

TEST(SlicePlacement, PlainDoublePrecisionGivesTheExactSlice) {
  // 84 / 20 * 15 is 63 exactly; extended precision would land just below and give 72.
  EXPECT_EQ(MarkedSliceY(10, 93, 20, 15), 73);
}

TEST(SlicePlacement, InitialLinesAreVerticalInTheMiddle) {
  SliceLine lines[kMaxMarkedSlices];
  // 181 columns give the middle column 181 / 2 - 1 = 89 in integer division, and 256 rows run the
  // line from row 0 to row 255.
  PlaceInitialLines(lines, 5, 64, 128, 181, 256);
  const int want_slices[] = {64, 77, 90, 103, 116};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(lines[i].upper_col, 89.0);
    EXPECT_EQ(lines[i].lower_col, 89.0);
    EXPECT_EQ(lines[i].upper_row, 0.0);
    EXPECT_EQ(lines[i].lower_row, 255.0);
    EXPECT_EQ(lines[i].slice, want_slices[i]);
  }
}

// Resumed lines that are undone go back to the middle of the slices they were saved on.
TEST(SlicePlacement, CentredLinesKeepTheirSlices) {
  SliceLine lines[2] = {{3, 0, 170, 255, 61}, {100, 0, 12, 255, 99}};
  CentreLines(lines, 2, 181, 256);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(lines[i].upper_col, 89.0);
    EXPECT_EQ(lines[i].lower_col, 89.0);
    EXPECT_EQ(lines[i].upper_row, 0.0);
    EXPECT_EQ(lines[i].lower_row, 255.0);
  }
  EXPECT_EQ(lines[0].slice, 61);
  EXPECT_EQ(lines[1].slice, 99);
}

// The range dialog's starting rows: a quarter and half of the preview's rows, whole rows.
TEST(SlicePlacement, DefaultRangeIsAQuarterToHalfOfTheRowsInFiveSlices) {
  struct Case {
    int rows, first, last;
  };
  // With 254 rows, 254 / 4 = 63.5 and 254 / 2 = 127 give rows 63 and 127; with 1 row both ends are
  // row 0.
  for (const Case& c : {Case{256, 64, 128}, Case{254, 63, 127}, Case{3, 0, 1}, Case{1, 0, 0}}) {
    const MarkedRange range = DefaultMarkedRange(c.rows);
    EXPECT_EQ(range.first_row, c.first) << c.rows;
    EXPECT_EQ(range.last_row, c.last) << c.rows;
    EXPECT_EQ(range.slices, 5);
  }
}

TEST(SlicePlacement, OneColumnSliceKeepsTheLineInsideTheVolume) {
  SliceLine line;
  // With one column, 1 / 2 - 1 would be -1, yet the line stays at column 0, and a single row puts
  // the lower end on row 0.
  PlaceInitialLines(&line, 1, 0, 0, 1, 1);
  EXPECT_EQ(line.upper_col, 0.0);
  EXPECT_EQ(line.lower_col, 0.0);
  EXPECT_EQ(line.lower_row, 0.0);
  PlaceInitialLines(&line, 1, 0, 0, 2, 3);
  EXPECT_EQ(line.upper_col, 0.0);  // 2/2 - 1
}

}  // namespace
