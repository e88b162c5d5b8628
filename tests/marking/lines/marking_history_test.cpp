/*
 * Replays key presses, drags, proposals, saves, undos and redos through a Marking object that
 * changes three slice lines as the marking window does and records each change into a
 * MarkingHistory. After each sequence it checks the columns, the slice shown, the unsaved flag and
 * whether undo and redo remain. Start must come before Record can take steps, and a new Start or
 * Clear empties the history. Further tests check the bounded number of states the history keeps
 * and which Ctrl key combinations map to undo and redo.
 */
#include "marking/lines/marking_history.h"

#include <gtest/gtest.h>

#include <vector>

#include "marking/lines/line_drag.h"
#include "marking/lines/marking_keys.h"
#include "marking/lines/undo_keys.h"
#include "marking/lines/unsaved_marks.h"

namespace {

// The column count handed to every key and drag call, so columns stay within 0..29; the drag's x
// of 40 at zoom 2 lands on column 20, inside that range.
constexpr int kColumns = 30;
constexpr int kSlices = 3;

enum class Op {
  kKeyS,        // S on the active slice: the upper end point one column right
  kKeyAAtEdge,  // A with the upper end point already on column 0: moves nothing
  kNextSlice,   // Right: another slice, no change of the marks
  kDrag,        // a press on the lower end point, three motions and the release
  kPropose,     // every line moved at once, as G does
  kSave,
  kUndo,
  kRedo,
};

// A window's marking state, changed as the window changes it and recorded where it records.
class Marking {
 public:
  // Each line starts on column 14 across rows 0..23, on slices 8, 12 and 16; Start and Remember
  // make this the opening state that undo returns to and that the unsaved check compares against.
  Marking() {
    for (int i = 0; i < kSlices; ++i) lines_[i] = SliceLine{14, 0, 14, 23, 8 + 4 * i};
    history_.Start(lines_, kSlices, 0);
    saved_.Remember(lines_, kSlices);
  }

  // The operation is applied first and the result recorded once at the end; the cases expect
  // Record to add a step only when the marks differ from the last recorded state, so slice changes
  // and keys that move nothing add none.
  void Do(Op op) {
    switch (op) {
      case Op::kKeyS:
        ApplyMarkingKey('S', true, active_, kSlices, kColumns, &lines_[active_]);
        break;
      case Op::kKeyAAtEdge:
        // The end point is put on column 0, and then the history and saved marks are reset, so
        // that this placement is neither a step nor an unsaved change and only the A press itself
        // is judged.
        lines_[active_].upper_col = 0;
        history_.Start(lines_, kSlices, active_);
        saved_.Remember(lines_, kSlices);
        ApplyMarkingKey('A', true, active_, kSlices, kColumns, &lines_[active_]);
        break;
      case Op::kNextSlice: {
        const MarkingKeySteps steps =
            ApplyMarkingKey(kKeyRight, true, active_, kSlices, kColumns, &lines_[active_]);
        // At the last slice Right gives no change_slice, so two presses from slice 0 end on slice
        // 2 and stay there.
        if (steps.change_slice) active_ = steps.target_slice;
        break;
      }
      case Op::kDrag:
        // Every motion moves the end point; only the release makes a step.
        for (const int x : {30, 34, 40}) {
          DragEndPoint(&lines_[active_], GrabbedEnd::kLower, 2.0, x, kColumns);
        }
        break;
      case Op::kPropose:
        for (SliceLine& line : lines_) line.upper_col = line.lower_col = 5;
        break;
      case Op::kSave:
        // Save returns before Record: remembering the marks changes only what unsaved compares
        // against, never the history.
        saved_.Remember(lines_, kSlices);
        return;
      case Op::kUndo:
        // Undo and redo return before Record so that the restored marks are not recorded as a new
        // change, which would drop the steps still left to redo.
        Restore(history_.Undo());
        return;
      case Op::kRedo:
        Restore(history_.Redo());
        return;
    }
    history_.Record(lines_, kSlices, active_);
  }

  const SliceLine& line(int i) const { return lines_[i]; }
  int active() const { return active_; }
  bool unsaved() const { return saved_.Unsaved(true, lines_, kSlices); }
  const MarkingHistory& history() const { return history_; }

 private:
  // An empty optional, meaning nothing left to undo or redo, leaves lines and slice untouched;
  // otherwise the slice shown comes from the state too, which is how "undo shows the slice of the
  // change" ends on slice 1 while Right had moved on to slice 2.
  void Restore(const std::optional<MarksState>& state) {
    if (!state) return;
    for (int i = 0; i < kSlices; ++i) lines_[i] = state->lines[i];
    active_ = state->slice;
  }

  SliceLine lines_[kSlices];
  int active_ = 0;
  MarkingHistory history_;
  SavedMarks saved_;
};

// Example, "redo past the saved marks": S to 15, save at 15, S to 16, two undos to 14, two redos
// back to 16; 16 differs from the saved 15, so the marks are unsaved and nothing is left to redo.
TEST(MarkingHistory, UndoAndRedoWalkTheChangesAndTheUnsavedStateFollows) {
  using O = Op;
  const struct {
    const char* what;
    std::vector<Op> ops;
    double upper0, lower0, upper1;  // columns of the first two lines afterwards
    int shown;                      // the active slice afterwards
    bool unsaved, can_undo, can_redo;
  } cases[] = {
      {"two keys, one undo", {O::kKeyS, O::kKeyS, O::kUndo}, 15, 14, 14, 0, true, true, true},
      {"undo back to the open", {O::kKeyS, O::kKeyS, O::kUndo, O::kUndo}, 14, 14, 14, 0, false,
       false, true},
      {"more undos than changes", {O::kKeyS, O::kUndo, O::kUndo, O::kUndo}, 14, 14, 14, 0, false,
       false, true},
      {"undo then redo", {O::kKeyS, O::kKeyS, O::kUndo, O::kRedo}, 16, 14, 14, 0, true, true,
       false},
      {"redo with nothing undone", {O::kKeyS, O::kRedo}, 15, 14, 14, 0, true, true, false},
      {"a whole drag is one step", {O::kKeyS, O::kDrag, O::kUndo}, 15, 14, 14, 0, true, true,
       true},
      {"the drag comes back whole", {O::kDrag, O::kUndo, O::kRedo}, 14, 20, 14, 0, true, true,
       false},
      {"a proposal is one step", {O::kPropose, O::kUndo}, 14, 14, 14, 0, false, false, true},
      {"a proposal comes back on every slice", {O::kPropose, O::kUndo, O::kRedo}, 5, 5, 5, 0, true,
       true, false},
      {"a key that moves nothing is no step", {O::kKeyAAtEdge}, 0, 14, 14, 0, false, false, false},
      {"slices changed, marks not", {O::kNextSlice, O::kNextSlice}, 14, 14, 14, 2, false, false,
       false},
      {"undo shows the slice of the change",
       {O::kNextSlice, O::kKeyS, O::kNextSlice, O::kUndo},
       14, 14, 14, 1, false, false, true},
      {"redo shows the slice of the change",
       {O::kNextSlice, O::kKeyS, O::kUndo, O::kNextSlice, O::kRedo},
       14, 14, 15, 1, true, true, false},
      {"undo back to the saved marks", {O::kKeyS, O::kSave, O::kKeyS, O::kUndo}, 15, 14, 14, 0,
       false, true, true},
      {"undo past the saved marks", {O::kKeyS, O::kSave, O::kUndo}, 14, 14, 14, 0, true, false,
       true},
      {"redo onto the saved marks", {O::kKeyS, O::kSave, O::kUndo, O::kRedo}, 15, 14, 14, 0, false,
       true, false},
      {"redo past the saved marks", {O::kKeyS, O::kSave, O::kKeyS, O::kUndo, O::kUndo, O::kRedo,
                                     O::kRedo},
       16, 14, 14, 0, true, true, false},
      {"a new change drops what was undone", {O::kKeyS, O::kKeyS, O::kUndo, O::kDrag}, 15, 20,
       14, 0, true, true, false},
      {"after a new change undo skips the dropped step",
       {O::kKeyS, O::kKeyS, O::kUndo, O::kDrag, O::kUndo, O::kUndo},
       14, 14, 14, 0, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh Marking for every case, so no history or saved marks carry over between sequences.
    Marking marking;
    for (const Op op : c.ops) marking.Do(op);
    EXPECT_EQ(marking.line(0).upper_col, c.upper0);
    EXPECT_EQ(marking.line(0).lower_col, c.lower0);
    EXPECT_EQ(marking.line(1).upper_col, c.upper1);
    EXPECT_EQ(marking.active(), c.shown);
    EXPECT_EQ(marking.unsaved(), c.unsaved);
    EXPECT_EQ(marking.history().CanUndo(), c.can_undo);
    EXPECT_EQ(marking.history().CanRedo(), c.can_redo);
  }
}

// A placement recorded straight after Start is a single step whose undo gives back the centred
// opening lines and whose redo the resumed ones.
TEST(MarkingHistory, AResumedPlacementIsOneStepBackToTheOpensLines) {
  const SliceLine centred[2] = {{14, 0, 14, 23, 9}, {14, 0, 14, 23, 20}};
  const SliceLine resumed[2] = {{11, 0, 17, 23, 9}, {12, 0, 16, 23, 20}};
  MarkingHistory history;
  history.Start(centred, 2, 0);
  ASSERT_TRUE(history.Record(resumed, 2, 0));
  const std::optional<MarksState> back = history.Undo();
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(SameMarks(back->lines, centred, 2));
  const std::optional<MarksState> again = history.Redo();
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(SameMarks(again->lines, resumed, 2));
}

TEST(MarkingHistory, NothingToUndoBeforeStartAndAfterClearOrANewStart) {
  const SliceLine line = {14, 0, 14, 23, 9};
  SliceLine moved = line;
  moved.upper_col = 15;
  MarkingHistory history;
  // Before any Start, Record adds no step and Undo has nothing to return.
  EXPECT_FALSE(history.Record(&moved, 1, 0));
  EXPECT_FALSE(history.Undo().has_value());

  history.Start(&line, 1, 0);
  ASSERT_TRUE(history.Record(&moved, 1, 0));
  // Start with other lines drops the earlier steps, both those to undo and those to redo.
  history.Start(&moved, 1, 0);  // another volume opened
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.Redo().has_value());

  ASSERT_TRUE(history.Record(&line, 1, 0));
  history.Clear();
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.Undo().has_value());
}

// With N = kMaxSteps, N + 5 changes leave upper_col at N + 5; only N - 1 undos are possible,
// ending at (N + 5) - (N - 1) = 6, so the opening 0 and the values 1 to 5 are gone.
TEST(MarkingHistory, TheOldestStepsGoBeyondTheLimit) {
  SliceLine line = {0, 0, 0, 23, 9};
  MarkingHistory history;
  history.Start(&line, 1, 0);
  const size_t changes = MarkingHistory::kMaxSteps + 5;
  for (size_t i = 0; i < changes; ++i) {
    line.upper_col = static_cast<double>(i + 1);
    ASSERT_TRUE(history.Record(&line, 1, 0));
  }
  size_t undone = 0;
  std::optional<MarksState> state;
  while (history.CanUndo()) {
    state = history.Undo();
    ++undone;
  }
  EXPECT_EQ(undone, MarkingHistory::kMaxSteps - 1);
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->lines[0].upper_col, static_cast<double>(changes - undone));
}

// Only Ctrl+Z undoes and only Ctrl+Y or Ctrl+Shift+Z redoes; without Ctrl, with Alt, Ctrl+Shift+Y,
// other letters or Enter the key is no edit.
TEST(UndoKeys, CtrlZUndoesCtrlYAndCtrlShiftZRedoNothingElse) {
  const struct {
    int key;
    bool ctrl, shift, alt;
    MarksEdit edit;
  } cases[] = {
      {'Z', true, false, false, MarksEdit::kUndo},  {'Y', true, false, false, MarksEdit::kRedo},
      {'Z', true, true, false, MarksEdit::kRedo},   {'Z', false, false, false, MarksEdit::kNone},
      {'Z', false, true, false, MarksEdit::kNone},  {'Y', false, false, false, MarksEdit::kNone},
      {'Y', true, true, false, MarksEdit::kNone},   {'Z', true, false, true, MarksEdit::kNone},
      {'X', true, false, false, MarksEdit::kNone},  {'A', true, false, false, MarksEdit::kNone},
      {'L', true, false, false, MarksEdit::kNone},  {kKeyEnter, true, false, false, MarksEdit::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " ctrl " << c.ctrl << " shift " << c.shift
                                    << " alt " << c.alt);
    EXPECT_EQ(MarksEditForKey(c.key, c.ctrl, c.shift, c.alt), c.edit);
  }
}

}  // namespace
