// Unsaved marks are never thrown away silently: L, the File menu's Load Volume, the Load Volume
// tool, the close box and Exit first ask (save, discard, cancel). Each way is taken for real (key
// press, menu mnemonics, mouse click, the window manager's close request); the question is
// answered through the dialog hook.
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/MarkingGlobals.h"
#include "marking/points/point_file.h"
#include "marking_keys_fixture.h"
#include "tests/import/analyze_pair.h"

namespace {

const wxChar kBeforeOpening[] = wxT("before opening another volume");
const wxChar kBeforeClosing[] = wxT("before closing Dorvane");
const wxChar kBeforeExiting[] = wxT("before exiting");

class UnsavedMarksTest : public MarkingKeysTest {
 public:
  // The ways out, each taken for real.
  void PressL() { ASSERT_TRUE(Press('l')); }
  void MenuLoad() { ChooseFromFileMenu('l'); }
  void ClickLoadTool();
  void RequestClose();

 protected:
  void SetUp() override {
    MarkingKeysTest::SetUp();
    WatchFrame();
  }

  // A new main window after the last one was closed, watched like the first.
  void ReopenFrame() {
    MainFrmTest::SetUp();
    RecordCharEvents();
    WatchFrame();
  }

  // Counts the menus opened, the commands and the close requests that reach the frame.
  void WatchFrame() {
    frame->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
      ++menus_opened_;
      event.Skip();
    });
    frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
      ++commands_;
      event.Skip();
    });
    frame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
      ++close_requests_;
      event.Skip();
    });
  }

  std::string PointFile() const { return folder + "/head_msp.txt"; }
  bool PointFileExists() const { return access(PointFile().c_str(), F_OK) == 0; }
  // The text a save of the marks now on screen writes.
  std::string MarksAsSaved() const {
    return FormatPointFile(frame->lines, number_of_slices, orientation,
                           {scn->xsize, scn->ysize, scn->zsize});
  }

  // Opens the default volume and moves the first line's upper end point: marks to lose.
  void OpenAndMark() {
    OpenDefaultVolume();
    ASSERT_TRUE(Press('s'));
    ASSERT_TRUE(frame->HasUnsavedMarks());
  }

  // Chooses an item of the File menu by its mnemonics (Alt+F, then the item's letter).
  void ChooseFromFileMenu(char mnemonic) {
    ASSERT_TRUE(FocusTopLevel("Dorvane"));
    const int opened = menus_opened_;
    simulator.Char('f', wxMOD_ALT);
    ASSERT_TRUE(WaitUntil([&] { return menus_opened_ > opened; })) << "the File menu did not open";
    const int commands = commands_;
    simulator.Char(mnemonic);
    ASSERT_TRUE(WaitUntil([&] { return commands_ > commands; })) << "no menu command";
  }

  // A mouse click in the middle of the Load Volume tool.
  void ClickLoadToolImpl() {
    // The tool bar cannot say where its tools are under GTK; the first one starts at its left
    // edge and is wider than its 32-pixel bitmap.
    wxToolBar* bar = frame->WxToolBar1;
    const int y = bar->GetClientSize().y / 2;
    const int first = 4, last = 28;
    ASSERT_TRUE(FocusTopLevel("Dorvane"));
    simulator.MouseMove(bar->ClientToScreen(wxPoint((first + last) / 2, y)));
    wxYield();
    const int commands = commands_;
    simulator.MouseClick();
    ASSERT_TRUE(WaitUntil([&] { return commands_ > commands; })) << "the tool sent nothing";
  }

  // The request a window manager's close box sends, through the X server.
  void RequestCloseImpl() {
    const std::string find = "timeout 20 xdotool search --sync --onlyvisible --pid " +
                             std::to_string(getpid()) + " --name '^Dorvane$' | head -n1";
    FILE* pipe = popen(find.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char id[64] = {};
    const bool found = std::fgets(id, sizeof id, pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(found) << "the main window is not on the screen";
    const int requests = close_requests_;
    ASSERT_EQ(std::system((std::string(DORVANE_SEND_WM_DELETE) + " " + id).c_str()), 0);
    ASSERT_TRUE(WaitUntil([&] { return close_requests_ > requests; })) << "no close event";
  }

  bool FrameAlive() const { return wxTopLevelWindows.Find(frame) && !frame->IsBeingDeleted(); }

  int menus_opened_ = 0;
  int commands_ = 0;
  int close_requests_ = 0;
};

void UnsavedMarksTest::ClickLoadTool() {
  ClickLoadToolImpl();
}
void UnsavedMarksTest::RequestClose() {
  RequestCloseImpl();
}

struct WayOut {
  const char* name;
  void (UnsavedMarksTest::*take)();
  const wxChar* before;
  bool opens;  // true: an open, which goes on to the file dialog; false: the window closes
};

const WayOut kWaysOut[] = {
    {"L", &UnsavedMarksTest::PressL, kBeforeOpening, true},
    {"Load Volume menu item", &UnsavedMarksTest::MenuLoad, kBeforeOpening, true},
    {"Load Volume tool", &UnsavedMarksTest::ClickLoadTool, kBeforeOpening, true},
    {"close box", &UnsavedMarksTest::RequestClose, kBeforeClosing, false},
};

// Save: the point file is written with the marks, then the way out goes on (the open reaches its
// file dialog, cancelled here, so nothing is loaded; the window closes).
TEST_F(UnsavedMarksTest, SaveWritesTheMarksAndGoesOn) {
  for (const WayOut& way : kWaysOut) {
    SCOPED_TRACE(way.name);
    if (!FrameAlive()) ReopenFrame();
    std::remove(PointFile().c_str());  // a saved file would be offered to the open
    OpenAndMark();
    const std::string expected = MarksAsSaved();
    wxTEST_DIALOG((this->*way.take)(), ExpectSaveQuestion(wxID_YES, way.before), ExpectSavedBox(),
                  wxExpectModal<wxFileDialog>(wxEmptyString, wxID_CANCEL).Optional());
    SettleEvents();
    EXPECT_EQ(ReadFile(PointFile()), expected);
    if (way.opens) {
      EXPECT_EQ(frame->loaded, 0) << "the open went on to its file dialog";
    } else {
      EXPECT_FALSE(FrameAlive());
    }
  }
}

TEST_F(UnsavedMarksTest, DiscardWritesNothingAndGoesOn) {
  for (const WayOut& way : kWaysOut) {
    SCOPED_TRACE(way.name);
    if (!FrameAlive()) ReopenFrame();
    OpenAndMark();
    std::remove(PointFile().c_str());
    wxTEST_DIALOG((this->*way.take)(), ExpectSaveQuestion(wxID_NO, way.before),
                  wxExpectModal<wxFileDialog>(wxEmptyString, wxID_CANCEL).Optional());
    SettleEvents();
    EXPECT_FALSE(PointFileExists());
    if (way.opens) {
      EXPECT_EQ(frame->loaded, 0);
    } else {
      EXPECT_FALSE(FrameAlive());
    }
  }
}

// Cancel leaves everything as it was: no file dialog, the same volume loaded with its marks, and
// the marking keys work at once.
TEST_F(UnsavedMarksTest, CancelKeepsTheVolumeAndItsMarks) {
  OpenAndMark();
  for (const WayOut& way : kWaysOut) {
    SCOPED_TRACE(way.name);
    const MarkedVolume* volume = scn;
    const double upper = frame->lines[0].upper_col;
    wxTEST_DIALOG((this->*way.take)(), ExpectSaveQuestion(wxID_CANCEL, way.before));
    SettleEvents();
    ASSERT_TRUE(FrameAlive());
    EXPECT_EQ(frame->loaded, 1);
    EXPECT_EQ(scn, volume);
    EXPECT_EQ(frame->lines[0].upper_col, upper);
    EXPECT_FALSE(PointFileExists());
    ASSERT_TRUE(Press('s'));
    EXPECT_EQ(frame->lines[0].upper_col, upper + 1);
  }
}

// A save that fails in answer to the question reports why and keeps the window and the marks.
TEST_F(UnsavedMarksTest, FailedSaveCancelsTheWayOut) {
  OpenAndMark();
  ASSERT_EQ(mkdir(PointFile().c_str(), 0755), 0);
  for (const WayOut& way : kWaysOut) {
    SCOPED_TRACE(way.name);
    wxTEST_DIALOG(
        (this->*way.take)(), ExpectSaveQuestion(wxID_YES, way.before),
        ExpectMessageBox(wxT("Save MSP Error"),
                         wxString::FromUTF8("Cannot write " + PointFile() + ": Is a directory"),
                         wxOK | wxICON_ERROR));
    SettleEvents();
    ASSERT_TRUE(FrameAlive());
    EXPECT_EQ(frame->loaded, 1);
    EXPECT_TRUE(frame->HasUnsavedMarks());
  }
  rmdir(PointFile().c_str());
}

// With nothing unsaved (just opened, just saved, or moved and moved back) nothing is asked.
TEST_F(UnsavedMarksTest, NothingUnsavedAsksNothing) {
  const struct {
    const char* what;
    std::function<void()> prepare;
  } states[] = {
      {"just opened", [] {}},
      {"just saved", [this] { wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox()); }},
      {"moved and moved back", [this] { ASSERT_TRUE(Press('s') && Press('a')); }},
  };
  for (const auto& state : states) {
    SCOPED_TRACE(state.what);
    std::remove(PointFile().c_str());  // a saved file would be offered to the open
    OpenDefaultVolume();
    state.prepare();
    EXPECT_FALSE(frame->HasUnsavedMarks());
    // The open goes straight to its file dialog.
    wxTEST_DIALOG(ASSERT_TRUE(Press('l')), wxExpectModal<wxFileDialog>(wxEmptyString, wxID_CANCEL));
    EXPECT_EQ(frame->loaded, 0);
  }
  // And the window closes at once.
  std::remove(PointFile().c_str());
  OpenDefaultVolume();
  {
    GuiTestModalHook no_box_expected(__FILE__, __LINE__, __func__);
    RequestClose();
    SettleEvents();
  }
  EXPECT_FALSE(FrameAlive());
}

// Exit ends the process, so each answer that lets it go runs in a death test's own process. That
// process runs the test again from its start, with a folder of its own; it saves into this
// process's folder instead, which it finds in the environment.
class UnsavedMarksExitDeathTest : public UnsavedMarksTest {
 protected:
  void SetUp() override {
    UnsavedMarksTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (const char* parent_folder = std::getenv(kFolderVariable)) {
      RemoveFolder(folder);
      folder = parent_folder;
    } else {
      setenv(kFolderVariable, folder.c_str(), 1);
    }
  }
  void TearDown() override {
    unsetenv(kFolderVariable);
    UnsavedMarksTest::TearDown();
  }
  void ExitFromTheMenu() { ChooseFromFileMenu('x'); }

  static constexpr char kFolderVariable[] = "DORVANE_EXIT_TEST_FOLDER";
};

TEST_F(UnsavedMarksExitDeathTest, SaveWritesTheMarksThenExitsWithStatusZero) {
  OpenAndMark();
  const std::string expected = MarksAsSaved();
  EXPECT_EXIT(
      {
        wxTEST_DIALOG(ExitFromTheMenu(), ExpectSaveQuestion(wxID_YES, kBeforeExiting),
                      ExpectSavedBox());
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(PointFile()), expected);
}

TEST_F(UnsavedMarksExitDeathTest, DiscardExitsWithStatusZeroAndWritesNothing) {
  OpenAndMark();
  EXPECT_EXIT(
      {
        wxTEST_DIALOG(ExitFromTheMenu(), ExpectSaveQuestion(wxID_NO, kBeforeExiting));
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(PointFileExists());
}

TEST_F(UnsavedMarksTest, CancelledExitGoesOnWithTheMarks) {
  OpenAndMark();
  wxTEST_DIALOG(ChooseFromFileMenu('x'), ExpectSaveQuestion(wxID_CANCEL, kBeforeExiting));
  EXPECT_EQ(frame->loaded, 1);
  EXPECT_TRUE(frame->HasUnsavedMarks());
  ASSERT_TRUE(Press('s')) << "the keys are back";
}

// A file dropped on the window replaces the volume only after the same question as the other
// opens: Cancel keeps the volume and its marks, Discard opens the dropped file.
TEST_F(UnsavedMarksTest, DroppedFileAsksFirst) {
  OpenAndMark();
  const std::string other = WriteScnVolume("other", kXSize, kYSize, kZSize);
  wxArrayString files;
  files.Add(wxString::FromUTF8(other));
  auto* target = static_cast<wxFileDropTarget*>(frame->GetDropTarget());
  ASSERT_NE(target, nullptr);
  const auto drop = [&] {
    ASSERT_TRUE(target->OnDropFiles(0, 0, files));
    wxYield();  // the open runs once the drop has finished
  };

  const MarkedVolume* volume = scn;
  wxTEST_DIALOG(drop(), ExpectSaveQuestion(wxID_CANCEL, kBeforeOpening));
  SettleEvents();
  EXPECT_EQ(scn, volume);
  EXPECT_TRUE(frame->HasUnsavedMarks());

  wxTEST_DIALOG(drop(), ExpectSaveQuestion(wxID_NO, kBeforeOpening),
                ExpectOrientation(Acquired::kSagittal), ExpectRange(kDefaultRange));
  SettleEvents();
  EXPECT_EQ(frame->loaded, 1);
  EXPECT_EQ(frame->volume_path, wxString::FromUTF8(other));
  EXPECT_FALSE(PointFileExists());
}

}  // namespace
