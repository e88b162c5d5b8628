// Undo and redo with real keys: Ctrl+Z takes the marks back one change at a time to where the open
// placed them, Ctrl+Y and Ctrl+Shift+Z bring them forward again, the picture and the Edit menu
// follow, and the question about unsaved marks comes exactly when the marks differ from the saved.
#include <wx/filedlg.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/MarkingGlobals.h"
#include "marking_keys_fixture.h"

namespace {

// Answers the question about saved marks with Yes, as the user who resumes them does.
class ExpectResumeQuestion : public wxExpectModalBase<wxMessageDialog, ExpectResumeQuestion> {
 protected:
  int OnInvoked(wxMessageDialog* dlg) const override {
    EXPECT_EQ(dlg->GetCaption(), wxT("Saved Marks"));
    return wxID_YES;
  }
};

class UndoTest : public MarkingKeysTest {
 protected:
  ::testing::AssertionResult Undo() { return PressCtrl('z'); }
  ::testing::AssertionResult Redo() { return PressCtrl('y'); }
  ::testing::AssertionResult ShiftRedo() { return PressCtrl('z', wxMOD_SHIFT); }

  // The picture columns of the active line's upper and lower end points, read from the screen's
  // picture, and the line's columns in the marking state.
  void ExpectActiveLine(int slice, int upper, int lower) {
    ASSERT_EQ(frame->active_slice, slice);
    const int zoom = static_cast<int>(frame->zoom);
    EXPECT_EQ(frame->lines[slice].upper_col, upper);
    EXPECT_EQ(frame->lines[slice].lower_col, lower);
    EXPECT_EQ(YellowColumns(0), std::vector<int>{zoom * upper});
    EXPECT_EQ(YellowColumns(zoom * (kXSize - 1)), std::vector<int>{zoom * lower});
  }

  bool MenuEnabled(int id) const { return frame->WxMenuBar1->IsEnabled(id); }

  std::string PointFile() const { return folder + "/head_msp.txt"; }

  // L on the marks as they are: asks about unsaved marks (answered Cancel, the volume stays) or
  // goes straight to the file dialog (cancelled, nothing is loaded).
  void ExpectLAsks(bool asks) {
    if (asks) {
      wxTEST_DIALOG(ASSERT_TRUE(Press('l')),
                    ExpectSaveQuestion(wxID_CANCEL, wxT("before opening another volume")));
      EXPECT_EQ(frame->loaded, 1);
    } else {
      wxTEST_DIALOG(ASSERT_TRUE(Press('l')),
                    wxExpectModal<wxFileDialog>(wxEmptyString, wxID_CANCEL));
      EXPECT_EQ(frame->loaded, 0);
    }
  }

};

TEST_F(UndoTest, CtrlZUndoesAndCtrlYAndCtrlShiftZRedoOnScreen) {
  OpenDefaultVolume();
  const int start = kStartColumn;
  EXPECT_FALSE(MenuEnabled(MainFrm::ID_MNU_UNDO));
  EXPECT_FALSE(MenuEnabled(MainFrm::ID_MNU_REDO));

  ASSERT_TRUE(Press('s', wxMOD_NONE, 2));  // two steps on the first slice
  ASSERT_TRUE(Press(WXK_RIGHT));
  ASSERT_TRUE(Press('x'));  // one on the second
  ASSERT_TRUE(Press(WXK_LEFT));
  EXPECT_TRUE(MenuEnabled(MainFrm::ID_MNU_UNDO));
  EXPECT_FALSE(MenuEnabled(MainFrm::ID_MNU_REDO));

  // Undo shows the slice whose line comes back.
  ASSERT_TRUE(Undo());
  ExpectActiveLine(1, start, start);
  EXPECT_EQ(frame->lines[0].upper_col, start + 2);
  EXPECT_TRUE(MenuEnabled(MainFrm::ID_MNU_REDO));
  ASSERT_TRUE(Undo());
  ExpectActiveLine(0, start + 1, start);

  ASSERT_TRUE(Redo());
  ExpectActiveLine(0, start + 2, start);
  ASSERT_TRUE(ShiftRedo());
  ExpectActiveLine(1, start, start + 1);
  EXPECT_FALSE(MenuEnabled(MainFrm::ID_MNU_REDO));
  ASSERT_TRUE(ShiftRedo());  // nothing left to redo
  ExpectActiveLine(1, start, start + 1);

  // Back to the open's lines, and no further.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Undo());
  ExpectActiveLine(0, start, start);
  EXPECT_EQ(frame->lines[1].lower_col, start);
  EXPECT_FALSE(MenuEnabled(MainFrm::ID_MNU_UNDO));
  EXPECT_FALSE(frame->HasUnsavedMarks());

  // The marking keys work on; a new change drops what was undone.
  ASSERT_TRUE(Press('z'));
  ExpectActiveLine(0, start, start - 1);
  EXPECT_FALSE(MenuEnabled(MainFrm::ID_MNU_REDO));
  ASSERT_TRUE(Redo());
  ExpectActiveLine(0, start, start - 1);

  // The Edit menu's items do what the keys do.
  ASSERT_TRUE(frame->ProcessCommand(MainFrm::ID_MNU_UNDO));
  SettleEvents();
  ExpectActiveLine(0, start, start);
  ASSERT_TRUE(frame->ProcessCommand(MainFrm::ID_MNU_REDO));
  SettleEvents();
  ExpectActiveLine(0, start, start - 1);
}

TEST_F(UndoTest, TheUnsavedQuestionFollowsUndoAndRedo) {
  const struct {
    const char* what;
    std::vector<char> steps;  // 's' and 'x' mark, 'S' saves, 'u' undoes, 'r' redoes
    bool asks;
  } cases[] = {
      {"marked and undone", {'s', 'x', 'u', 'u'}, false},
      {"undone, then redone", {'s', 'u', 'r'}, true},
      {"undone back to the saved marks", {'s', 'S', 'x', 'u'}, false},
      {"undone past the saved marks", {'s', 'S', 'u'}, true},
      {"redone onto the saved marks", {'s', 'S', 'u', 'r'}, false},
      {"redone past the saved marks", {'s', 'S', 'x', 'u', 'u', 'r', 'r'}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(PointFile().c_str());  // a saved file would be offered to the open
    OpenDefaultVolume();
    for (const char step : c.steps) {
      switch (step) {
        case 'S':
          wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox());
          break;
        case 'u':
          ASSERT_TRUE(Undo());
          break;
        case 'r':
          ASSERT_TRUE(Redo());
          break;
        default:
          ASSERT_TRUE(Press(step));
      }
    }
    EXPECT_EQ(frame->HasUnsavedMarks(), c.asks);
    ExpectLAsks(c.asks);
    if (frame->loaded) {  // discard to start the next case afresh
      wxTEST_DIALOG(ASSERT_TRUE(Press('l')),
                    ExpectSaveQuestion(wxID_NO, wxT("before opening another volume")),
                    wxExpectModal<wxFileDialog>(wxEmptyString, wxID_CANCEL));
    }
  }
}

// The saved marks shown by an open are one change: undone, the lines stand where a fresh open puts
// them on those slices, which differs from the point file; redone, the saved marks are back.
TEST_F(UndoTest, ResumedMarksAreOneStep) {
  OpenDefaultVolume();
  ASSERT_TRUE(Press('s', wxMOD_NONE, 3));
  ASSERT_TRUE(Press(WXK_RIGHT));
  ASSERT_TRUE(Press('z'));
  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox());
  const std::string path = folder + "/head.scn";
  wxCommandEvent unused;
  wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                ExpectOrientation(Acquired::kSagittal), ExpectResumeQuestion());
  SettleEvents();
  ASSERT_EQ(frame->loaded, 1);
  ExpectActiveLine(0, kStartColumn + 3, kStartColumn);
  EXPECT_FALSE(frame->HasUnsavedMarks());

  ASSERT_TRUE(Undo());
  ExpectActiveLine(0, kStartColumn, kStartColumn);
  EXPECT_EQ(frame->lines[1].lower_col, kStartColumn);
  EXPECT_TRUE(frame->HasUnsavedMarks());
  EXPECT_FALSE(MenuEnabled(MainFrm::ID_MNU_UNDO));

  ASSERT_TRUE(Redo());
  ExpectActiveLine(0, kStartColumn + 3, kStartColumn);
  EXPECT_EQ(frame->lines[1].lower_col, kStartColumn - 1);
  EXPECT_FALSE(frame->HasUnsavedMarks());
}

// A drag moves the end point through several columns on its way; undo takes it back whole.
TEST_F(UndoTest, AWholeDragIsOneStep) {
  OpenDefaultVolume();
  ASSERT_TRUE(Press('s'));
  const int zoom = static_cast<int>(frame->zoom);
  Drag(wxPoint(zoom * (kStartColumn + 1), 1), wxPoint(zoom * (kStartColumn + 9), 1));
  ASSERT_EQ(frame->lines[0].upper_col, kStartColumn + 9);
  ASSERT_TRUE(Undo());
  ExpectActiveLine(0, kStartColumn + 1, kStartColumn);
  ASSERT_TRUE(Redo());
  ExpectActiveLine(0, kStartColumn + 9, kStartColumn);
  ASSERT_TRUE(Undo());
  ASSERT_TRUE(Undo());
  ExpectActiveLine(0, kStartColumn, kStartColumn);
}

// Ctrl with the marking letters is no marking key: nothing moves.
TEST_F(UndoTest, CtrlWithMarkingLettersMovesNothing) {
  OpenDefaultVolume();
  for (const int key : {'a', 's', 'x'}) ASSERT_TRUE(PressCtrl(key));
  ExpectActiveLine(0, kStartColumn, kStartColumn);
  EXPECT_FALSE(frame->HasUnsavedMarks());
}

}  // namespace
