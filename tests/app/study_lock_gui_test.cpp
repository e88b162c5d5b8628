// Two windows of one rater on one study volume: the second is told who holds it and since when,
// and opens it read-only (no save) or not at all; a lock left by a process that is gone is taken
// over; another rater is never held up; the holder lets go when it opens another volume.
#include <sys/wait.h>
#include <unistd.h>
#include <wx/datetime.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/MessageBox.h"
#include "marking/study/derivatives_layout.h"
#include "marking/place/marks_place.h"
#include "marking/place/volume_reference.h"
#include "marking/study/marking_lock.h"
#include "marking_keys_fixture.h"
#include "samples/sample_study.h"

namespace {

// Where `place`'s rater keeps the marks of the study's volume at `volume`.
std::string StudyPointFile(const StudyPlace& place, const std::string& volume) {
  return PlaceOfMarks(VolumeReferenceOfPath(volume, SeriesLookup::kByName), MarksInStudy(place))
      .point_file;
}

// Answers the box about a volume held by another window with `answer`, after checking its text.
class ExpectVolumeInUse : public wxExpectModalBase<wxMessageDialog, ExpectVolumeInUse> {
 public:
  ExpectVolumeInUse(int answer, const wxString& message) : answer_(answer), message_(message) {}

 protected:
  int OnInvoked(wxMessageDialog* dlg) const override {
    EXPECT_EQ(dlg->GetCaption(), wxT("Volume In Use"));
    EXPECT_EQ(dlg->GetMessage(), WrapForBox(message_));
    const long style = dlg->GetMessageDialogStyle();
    EXPECT_EQ(style & (wxYES_NO | wxCANCEL | wxOK), wxYES_NO);
    EXPECT_TRUE(style & wxNO_DEFAULT) << "Enter must not open it";
    return answer_;
  }

 private:
  int answer_;
  wxString message_;
};

class StudyLockGuiTest : public MarkingKeysTest {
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
  }

  std::string Volume(int index) const { return study + "/" + kSampleStudyVolumes[index]; }

  // The lock file of volume `index` for `rater`.
  std::string LockOf(const std::string& rater, int index) const {
    StudyPlace place{study, rater, ""};
    return MarkingLockFileOf(RaterFolder(place), StudyPointFile(place, Volume(index)));
  }

  // Leaves the lock of volume `index` for alice as a window of `process` on this host left it.
  LockHolder LockFor(int index, int64_t process) {
    LockHolder holder = ThisProcessHolder(Volume(index), 1766000000);
    holder.process = process;
    LockHolder unused;
    std::string error;
    EXPECT_EQ(TakeMarkingLock(LockOf("alice", index), holder, &unused, &error), LockOutcome::kTaken)
        << error;
    return holder;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string study;
};

TEST_F(StudyLockGuiTest, ASecondWindowSaysWhoHoldsTheVolumeAndOpensItReadOnlyOrNotAtAll) {
  // Another window of alice's: a live process on this host.
  const LockHolder other = LockFor(0, getppid());
  OpenStudyAs(wxT("alice"));
  const wxString message =
      wxString::FromUTF8(Volume(0)) + wxT(" is being marked by alice in another window: on ") +
      wxString::FromUTF8(other.host) +
      wxString::Format(wxT(", process %lld, since "), static_cast<long long>(getppid())) +
      wxDateTime(static_cast<time_t>(1766000000)).Format(wxT("%Y-%m-%d at %H:%M:%S")) +
      wxT(".\n\nOpen it read-only? Its marks cannot be saved from here.");

  wxTEST_DIALOG(frame->OpenStudyVolume(0), ExpectVolumeInUse(wxID_NO, message));
  EXPECT_EQ(frame->loaded, 0) << "not at all";

  wxTEST_DIALOG(frame->OpenStudyVolume(0), ExpectVolumeInUse(wxID_YES, message),
                ExpectRange(kStudyRange));
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_TRUE(frame->read_only);
  EXPECT_EQ(Status(), wxT("Volume loaded read-only"));
  ASSERT_TRUE(Press('s', wxMOD_NONE, 2));
  EXPECT_FALSE(frame->HasUnsavedMarks()) << "nothing that could be saved is lost";
  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)),
                ExpectMessageBox(wxT("Save MSP Error"),
                                 wxString::FromUTF8(Volume(0)) +
                                     wxT(" is open read-only: another window holds it, and these "
                                         "marks cannot be saved."),
                                 wxOK | wxICON_ERROR));
  StudyPlace place{study, "alice", ""};
  EXPECT_FALSE(std::filesystem::exists(StudyPointFile(place, Volume(0))));
  EXPECT_EQ(Read(LockOf("alice", 0)), FormatLock(other)) << "the holder's lock stays";

  // Bob marks the same volume meanwhile, held up by nothing.
  OpenStudyAs(wxT("bob"));
  wxTEST_DIALOG(frame->OpenStudyVolume(0), ExpectRange(kStudyRange));
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_FALSE(frame->read_only);
  EXPECT_TRUE(std::filesystem::exists(LockOf("bob", 0)));
  // Only looked at: closing the study leaves no folder of bob's.
  frame->study_window->Close();
  SettleEvents();
  EXPECT_FALSE(std::filesystem::exists(study + "/derivatives/dorvane-bob"));
}

TEST_F(StudyLockGuiTest, ALockOfAGoneWindowIsTakenOverAndLetGoOnTheNextVolume) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  LockFor(0, child);  // a window killed while it marked
  OpenStudyAs(wxT("alice"));
  wxTEST_DIALOG(frame->OpenStudyVolume(0), ExpectRange(kStudyRange));
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_FALSE(frame->read_only);
  LockHolder now;
  ASSERT_TRUE(ParseLock(Read(LockOf("alice", 0)), &now));
  EXPECT_EQ(now.process, getpid()) << "taken over by this window";

  wxTEST_DIALOG(frame->OpenStudyVolume(1), ExpectRange(kStudyRange));
  EXPECT_FALSE(std::filesystem::exists(LockOf("alice", 0))) << "let go";
  EXPECT_TRUE(std::filesystem::exists(LockOf("alice", 1)));
  frame->study_window->Close();
  SettleEvents();
  EXPECT_FALSE(std::filesystem::exists(LockOf("alice", 1))) << "let go with the study";
}

}  // namespace
