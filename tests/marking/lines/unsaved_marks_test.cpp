/*
 * Checks SavedMarks, which keeps a copy of the lines given to Remember. It reports unsaved marks
 * only while a volume is loaded and the current lines, or their count, differ from that copy.
 * Remember is called after each open or save, so a later Unsaved call with the same lines gives
 * false.
 */
#include "marking/lines/unsaved_marks.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(SavedMarks, UnsavedOnlyWhileLoadedAndDifferentFromTheLastSave) {
  const SliceLine placed[] = {{14, 0, 14, 23, 8}, {14, 0, 14, 23, 12}, {14, 0, 14, 23, 17}};
  const struct {
    const char* what;
    std::function<void(SliceLine*)> change;
    bool loaded;
    int count;
    bool unsaved;
  } cases[] = {
      {"as placed by the open", [](SliceLine*) {}, true, 3, false},
      {"upper end point moved", [](SliceLine* l) { l[0].upper_col += 1; }, true, 3, true},
      {"lower end point moved", [](SliceLine* l) { l[2].lower_col -= 1; }, true, 3, true},
      {"moved and moved back",
       [](SliceLine* l) {
         // Unsaved compares the values themselves, not a change flag, so an end point moved and
         // then moved back counts as saved.
         l[1].upper_col += 1;
         l[1].upper_col -= 1;
       },
       true, 3, false},
      {"slice moved to another y", [](SliceLine* l) { l[1].slice = 30; }, true, 3, true},
      {"another number of slices", [](SliceLine*) {}, true, 2, true},
      {"nothing loaded, lines changed", [](SliceLine* l) { l[0].upper_col = 0; }, false, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SavedMarks saved;
    saved.Remember(placed, 3);
    SliceLine lines[3] = {placed[0], placed[1], placed[2]};
    c.change(lines);
    EXPECT_EQ(saved.Unsaved(c.loaded, lines, c.count), c.unsaved);
    // Once saved (or freshly opened) nothing is unsaved any more.
    saved.Remember(lines, c.count);
    EXPECT_FALSE(saved.Unsaved(c.loaded, lines, c.count));
  }
}

TEST(SavedMarks, NothingRememberedYetCountsAsUnsavedMarks) {
  const SliceLine line = {1, 0, 1, 9, 0};
  const SavedMarks never_saved;
  // Before any Remember, loaded lines count as unsaved; with nothing loaded, Unsaved is false.
  EXPECT_TRUE(never_saved.Unsaved(true, &line, 1));
  EXPECT_FALSE(never_saved.Unsaved(false, &line, 1));
}

}  // namespace
