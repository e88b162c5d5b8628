// A study marked as a rater does it, with real keys: Return in the study's list opens a volume,
// Enter saves it to the rater's derivatives folder, N opens the next one not yet marked (asking
// first about unsaved marks, as L does); another rater sees none of it, the first sees it again.
#include <wx/listctrl.h>
#include <wx/stopwatch.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/StudyWindow.h"
#include "marking/study/marking_sidecar.h"
#include "marking_keys_fixture.h"
#include "samples/sample_study.h"

namespace {

// Every path below `root`, sorted.
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

class StudyGuiTest : public MarkingKeysTest {
 protected:
  static constexpr RangeChoice kStudyRange = {10, 40, 3};

  void SetUp() override {
    MarkingKeysTest::SetUp();
    study = folder + "/study";
    std::string error;
    ASSERT_TRUE(WriteSampleStudy(study, &error)) << error;
  }

  void OpenStudyAs(const wxString& rater) {
    ASSERT_TRUE(frame->OpenStudy(wxString::FromUTF8(study), rater, wxEmptyString));
    SettleEvents();
    ASSERT_NE(frame->study_window, nullptr);
  }

  wxString Count() const { return frame->study_window->CountText->GetLabel(); }

  wxString StateOf(int index) const {
    return frame->study_window->VolumeList->GetItemText(index, 1);
  }

  std::string Derived(const std::string& rater, const std::string& relative) const {
    return study + "/derivatives/dorvane-" + rater + "/" + relative;
  }

  bool Loaded(const char* relative) const {
    return frame->loaded == 1 && frame->volume_path == wxString::FromUTF8(study + "/" + relative);
  }

  std::string study;
};

TEST_F(StudyGuiTest, MarkTwoVolumesWithNBetweenUndoRedoEachRaterSeesOnlyTheirOwnMarks) {
  OpenStudyAs(wxT("alice"));
  EXPECT_EQ(frame->study_window->VolumeList->GetItemCount(), 4);
  EXPECT_EQ(Count(), wxT("0 of 4 marked"));
  EXPECT_EQ(StateOf(0), wxT("not marked"));

  // Return on the list's first volume, in the study's own window.
  ASSERT_TRUE(FocusTopLevel(frame->study_window->GetTitle()));
  frame->study_window->VolumeList->SetFocus();
  SettleEvents();
  wxTEST_DIALOG(
      {
        simulator.Char(WXK_RETURN);
        EXPECT_TRUE(WaitUntil([&] { return frame->loaded == 1; }));
      },
      ExpectRange(kStudyRange));
  ASSERT_TRUE(Loaded(kSampleStudyVolumes[0]));

  ASSERT_TRUE(Press('s', wxMOD_NONE, 2));
  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox());
  EXPECT_TRUE(std::filesystem::is_regular_file(Derived("alice", "sub-01/anat/sub-01_T1w_msp.txt")));
  EXPECT_TRUE(
      std::filesystem::is_regular_file(Derived("alice", "sub-01/anat/sub-01_T1w_msp.json")));
  EXPECT_FALSE(std::filesystem::exists(study + "/sub-01/anat/sub-01_T1w_msp.txt"))
      << "nothing beside the raw data";
  EXPECT_EQ(Count(), wxT("1 of 4 marked"));
  EXPECT_TRUE(StateOf(0).StartsWith(wxT("marked ")));

  // N opens the next volume not yet marked.
  wxTEST_DIALOG(ASSERT_TRUE(Press('n')), ExpectRange(kStudyRange));
  ASSERT_TRUE(Loaded(kSampleStudyVolumes[1]));
  const auto ends = [&] {
    const SliceLine& line = frame->lines[frame->active_slice];
    return std::make_pair(line.upper_col, line.lower_col);
  };
  const auto opened = ends();
  ASSERT_TRUE(Press('z'));
  const auto moved = ends();
  ASSERT_NE(moved, opened);
  // The slip undone and redone: back at the opened marks nothing is unsaved.
  ASSERT_TRUE(PressCtrl('z'));
  EXPECT_EQ(ends(), opened);
  EXPECT_FALSE(frame->HasUnsavedMarks());
  ASSERT_TRUE(PressCtrl('y'));
  EXPECT_EQ(ends(), moved);
  EXPECT_TRUE(frame->HasUnsavedMarks());
  // With marks unsaved N asks first, as L does; Cancel stays on this volume.
  wxTEST_DIALOG(ASSERT_TRUE(Press('N')),
                ExpectSaveQuestion(wxID_CANCEL, wxT("before opening another volume")));
  EXPECT_TRUE(Loaded(kSampleStudyVolumes[1]));
  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox());
  EXPECT_EQ(Count(), wxT("2 of 4 marked"));

  // Closed, then reopened by another rater: nothing of alice's is seen.
  frame->study_window->Close();
  SettleEvents();
  EXPECT_EQ(frame->study, nullptr);
  EXPECT_EQ(frame->loaded, 0);
  OpenStudyAs(wxT("bob"));
  EXPECT_EQ(Count(), wxT("0 of 4 marked"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(StateOf(i), wxT("not marked")) << i;

  // The first rater again, given on the command line and then remembered for the study.
  OpenStudyAs(wxT("alice"));
  EXPECT_EQ(Count(), wxT("2 of 4 marked"));
  OpenStudyAs(wxEmptyString);
  EXPECT_EQ(frame->study->place.rater, "alice");
  EXPECT_EQ(Count(), wxT("2 of 4 marked"));
  EXPECT_TRUE(StateOf(1).StartsWith(wxT("marked ")));
  EXPECT_EQ(StateOf(2), wxT("not marked"));
}

TEST_F(StudyGuiTest, AVolumeChangedSinceItWasMarkedIsSaidBeforeItsMarksAreShown) {
  OpenStudyAs(wxT("alice"));
  wxTEST_DIALOG(frame->OpenStudyVolume(0), ExpectRange(kStudyRange));
  ASSERT_TRUE(Press('s', wxMOD_NONE, 3));
  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox());
  const double marked_column = frame->lines[0].upper_col;

  // The same voxels compressed anew: another file, as a re-export of the scan would give.
  const std::string volume = study + "/" + kSampleStudyVolumes[0];
  const std::string recompress = "gzip -dc '" + volume + "' | gzip -1 > '" + volume +
                                 ".new' && mv '" + volume + ".new' '" + volume + "'";
  ASSERT_EQ(std::system(recompress.c_str()), 0);
  const wxString change = wxT("This volume has changed since it was marked on ") +
                          wxString(UtcNow().substr(0, 10)) + wxT(":\n") +
                          wxString::FromUTF8(volume) +
                          wxT("\nis no longer the file the marks were made on (its SHA-256 "
                              "differs).");
  wxTEST_DIALOG(frame->OpenStudyVolume(0),
                ExpectMessageBox(wxT("Volume Changed"), change, wxOK | wxICON_WARNING),
                wxExpectModal<wxMessageDialog>(wxID_YES));
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_EQ(frame->lines[0].upper_col, marked_column) << "the marks are shown after the box";
}

// The list follows the disk: a point file another process writes for this rater shows within
// seconds, and N, pressed right after another is written, passes over both.
TEST_F(StudyGuiTest, MarksWrittenByAnotherProcessShowInTheListAndNPassesThemOver) {
  OpenStudyAs(wxT("alice"));
  EXPECT_EQ(StateOf(0), wxT("not marked"));
  const auto write_elsewhere = [&](const char* relative) {
    const std::string from = Derived("truth", relative);
    const std::string to = Derived("alice", relative);
    const std::string copy = "mkdir -p '" +
                             std::filesystem::path(to).parent_path().string() + "' && cp '" +
                             from + "' '" + to + "'";
    return std::system(copy.c_str());
  };
  wxStopWatch watch;
  ASSERT_EQ(write_elsewhere("sub-01/anat/sub-01_T1w_msp.txt"), 0);
  ASSERT_TRUE(WaitUntil([&] { return StateOf(0).StartsWith(wxT("marked ")); }));
  // The figure for the record; the test itself only needs it to come.
  std::printf("the list showed a point file written by another process after %ld ms\n",
              watch.Time());
  EXPECT_EQ(Count(), wxT("1 of 4 marked"));

  ASSERT_EQ(write_elsewhere("sub-02/anat/sub-02_T1w_msp.txt"), 0);
  ASSERT_TRUE(FocusTopLevel(frame->GetTitle()));
  frame->SetFocus();
  wxTEST_DIALOG(ASSERT_TRUE(Press('n')), ExpectRange(kStudyRange));
  EXPECT_TRUE(Loaded(kSampleStudyVolumes[2]));
  EXPECT_EQ(Count(), wxT("2 of 4 marked"));
}

// A study whose derivatives folder cannot be made (a file stands at its name, which stops root
// too) is refused in a box when it opens; with an output folder it is marked without a byte
// written below it.
TEST_F(StudyGuiTest, AStudyThatCannotTakeTheMarksIsSaidUpFrontAndWorksWithAnOutputFolder) {
  std::filesystem::remove_all(study + "/derivatives");
  { std::ofstream(study + "/derivatives") << "not a folder"; }
  const std::vector<std::string> before = Tree(study);

  bool opened = true;
  wxTEST_DIALOG(opened = frame->OpenStudy(wxString::FromUTF8(study), wxT("alice"), wxEmptyString),
                ExpectMessageBox(wxT("Marks Cannot Be Saved"),
                                 wxT("Cannot write the marks to ") + wxString::FromUTF8(study) +
                                     wxT("/derivatives/dorvane-alice: Not a directory\n\nThe "
                                         "study cannot be marked there. Choose another folder "
                                         "for the marks (or start Dorvane with --out FOLDER)?"),
                                 wxYES_NO | wxICON_ERROR));
  EXPECT_FALSE(opened);
  EXPECT_EQ(frame->study, nullptr);

  const std::string out = folder + "/marks";
  ASSERT_TRUE(frame->OpenStudy(wxString::FromUTF8(study), wxT("alice"), wxString::FromUTF8(out)));
  wxTEST_DIALOG(frame->OpenStudyVolume(0), ExpectRange(kStudyRange));
  ASSERT_TRUE(Press('x'));
  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox());
  EXPECT_TRUE(
      std::filesystem::is_regular_file(out + "/dorvane-alice/sub-01/anat/sub-01_T1w_msp.txt"));
  EXPECT_EQ(Tree(study), before);
}

}  // namespace
