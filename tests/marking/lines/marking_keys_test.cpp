/*
 * Calls ApplyMarkingKey with a key, whether a volume is loaded, the active slice, the slice count,
 * the column count and the active line. It checks both how the line's columns move and which steps
 * the returned MarkingKeySteps asks the caller to take: redraw, change slice, save, open, open the
 * next volume, toggle the plane or propose lines. When nothing is loaded the tests pass a null
 * line and expect only the open keys to ask for anything.
 */
#include "marking/lines/marking_keys.h"

#include <gtest/gtest.h>

namespace {

// The column count of a slice, so end points stop at columns 0 and 180.
constexpr int kZsize = 181;
constexpr int kSlices = 5;

struct KeyCase {
  int key;
  double upper_col, lower_col;  // the active line's columns after the key
};

// From upper 89 and lower 90: a or A moves the upper end left to 88, s or S right to 90, z or Z
// moves the lower end left to 89, x or X right to 91; rows and slice stay, and redraw is the only
// step asked for.
TEST(MarkingKeys, LettersMoveOneEndPointInBothCases) {
  const KeyCase cases[] = {
      {'a', 88, 90}, {'A', 88, 90}, {'s', 90, 90}, {'S', 90, 90},
      {'z', 89, 89}, {'Z', 89, 89}, {'x', 89, 91}, {'X', 89, 91},
  };
  for (const KeyCase& c : cases) {
    SliceLine line{89, 0, 90, 255, 77};
    const MarkingKeySteps steps = ApplyMarkingKey(c.key, true, 2, kSlices, kZsize, &line);
    EXPECT_EQ(line.upper_col, c.upper_col) << static_cast<char>(c.key);
    EXPECT_EQ(line.lower_col, c.lower_col) << static_cast<char>(c.key);
    EXPECT_EQ(line.upper_row, 0.0);
    EXPECT_EQ(line.lower_row, 255.0);
    EXPECT_EQ(line.slice, 77);
    EXPECT_TRUE(steps.redraw);
    EXPECT_FALSE(steps.change_slice || steps.save || steps.open);
  }
}

// 100 presses exceed the 89 columns down to 0, and 300 exceed the 91 or 92 columns up to 180, so
// each end is expected to stop at the edge.
TEST(MarkingKeys, ColumnsStopAtTheSliceEdges) {
  SliceLine line{89, 0, 89, 255, 0};
  for (int i = 0; i < 100; ++i) ApplyMarkingKey('A', true, 0, kSlices, kZsize, &line);
  EXPECT_EQ(line.upper_col, 0.0);
  for (int i = 0; i < 100; ++i) ApplyMarkingKey('z', true, 0, kSlices, kZsize, &line);
  EXPECT_EQ(line.lower_col, 0.0);
  for (int i = 0; i < 300; ++i) ApplyMarkingKey('s', true, 0, kSlices, kZsize, &line);
  EXPECT_EQ(line.upper_col, kZsize - 1.0);
  for (int i = 0; i < 300; ++i) ApplyMarkingKey('X', true, 0, kSlices, kZsize, &line);
  EXPECT_EQ(line.lower_col, kZsize - 1.0);
}

// Left and right ask for the slice one below or above the active one within 0..4, with a redraw
// only at either end; Enter asks for a save, l or L to open, q only for a redraw. Unloaded, only l
// or L asks for anything.
TEST(MarkingKeys, StepsForEachKey) {
  struct StepCase {
    int key;
    bool loaded;
    int active;
    bool change_slice;
    int target;
    bool save, redraw, open;
  };
  const StepCase cases[] = {
      {kKeyLeft, true, 2, true, 1, false, true, false},
      {kKeyRight, true, 2, true, 3, false, true, false},
      {kKeyLeft, true, 0, false, 0, false, true, false},   // first slice: redraw only
      {kKeyRight, true, 4, false, 0, false, true, false},  // last slice: redraw only
      {kKeyEnter, true, 1, false, 0, true, true, false},
      {'q', true, 1, false, 0, false, true, false},
      {'l', true, 1, false, 0, false, true, true},  // redraw, then open
      {'L', true, 1, false, 0, false, true, true},
      {'l', false, 0, false, 0, false, false, true},  // open also with nothing loaded
      {'L', false, 0, false, 0, false, false, true},
      {kKeyEnter, false, 0, false, 0, false, false, false},
      {kKeyRight, false, 0, false, 0, false, false, false},
      {'a', false, 0, false, 0, false, false, false},
  };
  for (const StepCase& c : cases) {
    SliceLine line{89, 0, 89, 255, 64};
    const MarkingKeySteps steps =
        ApplyMarkingKey(c.key, c.loaded, c.active, kSlices, kZsize, c.loaded ? &line : nullptr);
    SCOPED_TRACE(testing::Message() << "key " << c.key << (c.loaded ? " loaded" : " not loaded"));
    EXPECT_EQ(steps.change_slice, c.change_slice);
    if (c.change_slice) {
      EXPECT_EQ(steps.target_slice, c.target);
    }
    EXPECT_EQ(steps.save, c.save);
    EXPECT_EQ(steps.redraw, c.redraw);
    EXPECT_EQ(steps.open, c.open);
    // No key in this table moves a column, even those that ask for a redraw.
    EXPECT_EQ(line.upper_col, 89.0);
    EXPECT_EQ(line.lower_col, 89.0);
  }
}

// n or N asks for the next volume whether or not one is loaded, with a redraw only when loaded.
TEST(MarkingKeys, NAsksForTheStudysNextVolumeLoadedOrNot) {
  for (const bool loaded : {true, false}) {
    for (const int key : {'n', 'N'}) {
      SliceLine line{89, 0, 89, 255, 64};
      const MarkingKeySteps steps =
          ApplyMarkingKey(key, loaded, 1, kSlices, kZsize, loaded ? &line : nullptr);
      EXPECT_TRUE(steps.open_next);
      EXPECT_FALSE(steps.open || steps.save || steps.change_slice);
      EXPECT_EQ(steps.redraw, loaded);
    }
  }
  EXPECT_FALSE(ApplyMarkingKey('l', false, 0, kSlices, kZsize, nullptr).open_next);
}

// p or P toggles the plane and g or G asks for a proposal, but only while loaded.
TEST(MarkingKeys, PlaneAndProposalKeysOnlyWhileLoaded) {
  struct AidCase {
    int key;
    bool loaded;
    bool toggle_plane, propose;
  };
  const AidCase cases[] = {
      {'p', true, true, false},  {'P', true, true, false},        {'g', true, false, true},
      {'G', true, false, true},  {'p', false, false, false},      {'G', false, false, false},
      {'q', true, false, false}, {kKeyEnter, true, false, false},
  };
  for (const AidCase& c : cases) {
    SliceLine line{89, 0, 90, 255, 64};
    const MarkingKeySteps steps =
        ApplyMarkingKey(c.key, c.loaded, 1, kSlices, kZsize, c.loaded ? &line : nullptr);
    SCOPED_TRACE(testing::Message() << "key " << c.key << (c.loaded ? " loaded" : " not loaded"));
    EXPECT_EQ(steps.toggle_plane, c.toggle_plane);
    EXPECT_EQ(steps.propose, c.propose);
    EXPECT_EQ(steps.redraw, c.loaded);
    EXPECT_FALSE(steps.change_slice || steps.open);
    // Neither key moves the line by itself: the window does that for G.
    EXPECT_EQ(line.upper_col, 89.0);
    EXPECT_EQ(line.lower_col, 90.0);
  }
}

}  // namespace
