// Unsaved marks kept against a crash, through the real window and real keys: every kind of change
// is kept within about a second; a window that dies unsaved is followed by one that offers the
// marks back, restores them as unsaved marks and saves them to the bytes the lost window would
// have saved; No throws them away, Escape keeps them for the next open; a save or a Discard
// leaves nothing to offer; marks kept for a volume that changed since are said and set aside,
// never applied.
#include <wx/datetime.h>
#include <wx/filedlg.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/MarkingGlobals.h"
#include "app/MessageBox.h"
#include "marking/points/point_file.h"
#include "marking/recovery/recovery_file.h"
#include "marking/recovery/state_folder.h"
#include "marking_keys_fixture.h"

namespace {

// Answers the box that offers kept marks with `answer`, after checking its texts and that Enter
// restores.
class ExpectKeptMarksQuestion : public wxExpectModalBase<wxMessageDialog, ExpectKeptMarksQuestion> {
 public:
  ExpectKeptMarksQuestion(int answer, const wxString& message)
      : answer_(answer), message_(message) {}

 protected:
  int OnInvoked(wxMessageDialog* dlg) const override {
    EXPECT_EQ(dlg->GetCaption(), wxT("Unsaved Marks Found"));
    EXPECT_EQ(dlg->GetMessage(), WrapForBox(message_));
    const long style = dlg->GetMessageDialogStyle();
    EXPECT_EQ(style & (wxYES_NO | wxCANCEL | wxOK), wxYES_NO);
    EXPECT_FALSE(style & wxNO_DEFAULT) << "Enter must restore";
    return answer_;
  }

 private:
  int answer_;
  wxString message_;
};

class RecoveryGuiTest : public MarkingKeysTest {
 protected:
  void SetUp() override {
    MarkingKeysTest::SetUp();
    volume = WriteScnVolume("head", kXSize, kYSize, kZSize);
  }

  std::string PointFile() const { return folder + "/head_msp.txt"; }
  std::string Kept() const { return RecoveryFileOf(UserStateFolder(), volume, PointFile()); }
  // The text a save of the marks on screen writes.
  std::string MarksAsSaved() const {
    return FormatPointFile(frame->lines, number_of_slices, scn->axes, scn->stored);
  }
  // The marks kept now, as a point file's text ("" when nothing is kept).
  std::string KeptMarks() const {
    RecoveryRecord record;
    return ReadRecovery(Kept(), &record).ok() ? record.point_text : "";
  }
  // Waits until what is kept is the marks on screen.
  ::testing::AssertionResult KeptAsShown() {
    if (WaitUntil([&] { return KeptMarks() == MarksAsSaved(); }, 3.0))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "kept:\n"
                                         << KeptMarks() << "shown:\n"
                                         << MarksAsSaved();
  }

  // The window dies without a word (nothing is asked, as after a kill), and a new one starts.
  void Restart() {
    frame->Destroy();
    SettleEvents();
    MainFrmTest::SetUp();
    RecordCharEvents();
  }

  // Opens the volume, whose kept marks are offered and answered with `answer`.
  void OpenOffered(int answer) {
    RecoveryRecord kept;
    ASSERT_TRUE(ReadRecovery(Kept(), &kept).ok());
    const wxString offer =
        wxT("Dorvane stopped before the marks of ") + wxString::FromUTF8(volume) +
        wxT(" were saved. The marks as they were on ") +
        wxDateTime(static_cast<time_t>(kept.made)).Format(wxT("%Y-%m-%d at %H:%M:%S")) +
        wxT(" were kept.\n\nRestore the unsaved marks?");
    const wxString chosen = wxString::FromUTF8(volume);
    wxCommandEvent unused;
    if (answer == wxID_YES) {
      wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(chosen),
                    ExpectOrientation(Acquired::kSagittal), ExpectKeptMarksQuestion(answer, offer));
    } else {
      wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(chosen),
                    ExpectOrientation(Acquired::kSagittal), ExpectKeptMarksQuestion(answer, offer),
                    ExpectRange(kDefaultRange));
    }
    SettleEvents();
  }

  std::string volume;
};

TEST_F(RecoveryGuiTest, EveryChangeIsKeptAndAKilledWindowsMarksComeBackToTheSameSave) {
  OpenVolume(volume, Acquired::kSagittal, kDefaultRange);
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_EQ(KeptMarks(), "") << "nothing changed, nothing kept";
  const struct {
    const char* change;
    std::function<void()> make;
    bool kept;  // false: nothing is kept after it
  } changes[] = {
      {"a key", [&] { ASSERT_TRUE(Press('s', wxMOD_NONE, 3)); }, true},
      {"a save", [&] { wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox()); }, false},
      {"the next slice's keys",
       [&] {
         ASSERT_TRUE(Press(WXK_RIGHT));
         ASSERT_TRUE(Press('Z'));
       },
       true},
      {"undo", [&] { ASSERT_TRUE(PressCtrl('z')); }, false},  // back to the saved marks
      {"redo", [&] { ASSERT_TRUE(PressCtrl('y')); }, true},
      {"G", [&] { ASSERT_TRUE(Press('g')); }, true},
      {"a slice number",
       [&] {
         frame->WxSpinCtrl1->SetValue(frame->lines[frame->active_slice].slice + 2);
         wxSpinEvent spin(wxEVT_SPINCTRL, MainFrm::ID_WXSPINCTRL1);
         frame->GetEventHandler()->ProcessEvent(spin);
       },
       true},
      {"a key after all", [&] { ASSERT_TRUE(Press('x')); }, true},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    c.make();
    if (c.kept) {
      EXPECT_TRUE(KeptAsShown());
    } else {
      EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(Kept()); }, 3.0));
    }
  }
  ASSERT_TRUE(frame->HasUnsavedMarks());
  const std::string lost = MarksAsSaved();
  const std::vector<SliceLine> lost_lines(frame->lines, frame->lines + number_of_slices);

  Restart();
  OpenOffered(wxID_YES);
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_TRUE(SameMarks(lost_lines, frame->lines, number_of_slices));
  EXPECT_TRUE(frame->HasUnsavedMarks()) << "restored marks are not saved yet";
  const std::vector<wxString> log = LogLines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const wxString& line) {
    return line.StartsWith(wxT("Unsaved marks restored: 5 slices kept on "));
  }));
  // Leaving them asks first; staying keeps them.
  wxTEST_DIALOG(ASSERT_TRUE(Press('l')),
                ExpectSaveQuestion(wxID_CANCEL, wxT("before opening another volume")));
  ASSERT_EQ(frame->loaded, 1);

  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox());
  EXPECT_EQ(ReadFile(PointFile()), lost) << "the bytes the lost window would have saved";
  EXPECT_FALSE(std::filesystem::exists(Kept())) << "a save removes the kept marks";

  // Saved, then killed: the next window offers the saved marks only.
  Restart();
  wxCommandEvent unused;
  wxTEST_DIALOG(
      frame->OpenClick(unused), wxExpectModal<wxFileDialog>(wxString::FromUTF8(volume)),
      ExpectOrientation(Acquired::kSagittal),
      ExpectMessageBox(wxT("Saved Marks"),
                       wxT("This volume has saved marks:\n") + wxString::FromUTF8(PointFile()) +
                           wxT("\n\nShow the saved marks?"),
                       wxYES_NO | wxICON_QUESTION),
      ExpectRange(kDefaultRange));
  EXPECT_EQ(frame->loaded, 1);
}

TEST_F(RecoveryGuiTest, NoAndDiscardThrowTheKeptMarksAwayEscapeKeepsThem) {
  OpenVolume(volume, Acquired::kSagittal, kDefaultRange);
  ASSERT_TRUE(Press('a', wxMOD_NONE, 2));
  ASSERT_TRUE(KeptAsShown());
  // Escape or the box's close button: offered again next time.
  Restart();
  OpenOffered(wxID_CANCEL);
  EXPECT_TRUE(std::filesystem::exists(Kept()));
  Restart();
  OpenOffered(wxID_NO);
  EXPECT_FALSE(std::filesystem::exists(Kept()));
  EXPECT_FALSE(frame->HasUnsavedMarks()) << "the range dialog placed new lines";

  ASSERT_TRUE(Press('z'));
  ASSERT_TRUE(KeptAsShown());
  // Discard at the unsaved-marks question: nothing is kept either.
  OpenVolume(volume, Acquired::kSagittal, kDefaultRange, wxID_NO);
  EXPECT_FALSE(std::filesystem::exists(Kept()));
  // Moved away and back again: nothing unsaved, nothing kept.
  ASSERT_TRUE(Press('s'));
  ASSERT_TRUE(KeptAsShown());
  ASSERT_TRUE(Press('a'));
  EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(Kept()); }, 3.0));
}

TEST_F(RecoveryGuiTest, MarksKeptForAVolumeThatChangedAreSaidAndSetAside) {
  OpenVolume(volume, Acquired::kSagittal, kDefaultRange);
  ASSERT_TRUE(Press('x', wxMOD_NONE, 2));
  ASSERT_TRUE(KeptAsShown());
  const std::string kept_text = ReadFile(Kept());
  Restart();
  // The volume written again (another scan under the same name): the marks may not fit it.
  WriteScnVolume("head", kXSize, kYSize + 2, kZSize);
  const std::string aside = Kept().substr(0, Kept().size() - 4) + "-set-aside.txt";
  wxCommandEvent unused;
  wxTEST_DIALOG(
      frame->OpenClick(unused), wxExpectModal<wxFileDialog>(wxString::FromUTF8(volume)),
      ExpectOrientation(Acquired::kSagittal),
      ExpectMessageBox(wxT("Unsaved Marks Not Restored"),
                       wxT("Unsaved marks were kept for ") + wxString::FromUTF8(volume) +
                           wxT(", but they do not fit it any more and are not shown:\n") +
                           wxString::FromUTF8(volume) +
                           wxT(" has changed since the marks were made\n\nThey were set aside "
                               "in ") +
                           wxString::FromUTF8(aside) + wxT("."),
                       wxOK | wxICON_EXCLAMATION),
      ExpectRange(kDefaultRange));
  EXPECT_EQ(frame->loaded, 1);
  EXPECT_FALSE(std::filesystem::exists(Kept()));
  EXPECT_EQ(ReadFile(aside), kept_text) << "set aside whole, for the user";
}

TEST_F(RecoveryGuiTest, MarksThatCannotBeKeptAreSaidOnceInTheLogAndMarkingGoesOn) {
  { std::ofstream(folder + "/not-a-folder") << "x"; }
  setenv("XDG_STATE_HOME", (folder + "/not-a-folder").c_str(), 1);
  OpenVolume(volume, Acquired::kSagittal, kDefaultRange);
  const auto told = [&] {
    const std::vector<wxString> log = LogLines();
    return std::count_if(log.begin(), log.end(), [](const wxString& line) {
      return line.StartsWith(wxT("The unsaved marks cannot be kept: Cannot write ")) &&
             line.EndsWith(wxT(": Not a directory"));
    });
  };
  ASSERT_TRUE(Press('s'));
  ASSERT_TRUE(WaitUntil([&] { return told() == 1; }, 3.0));
  ASSERT_TRUE(Press('s'));
  EXPECT_FALSE(WaitUntil([&] { return told() > 1; }, 1.5)) << "said once, not at every change";
  EXPECT_EQ(frame->lines[0].upper_col, kStartColumn + 2);
}

}  // namespace
