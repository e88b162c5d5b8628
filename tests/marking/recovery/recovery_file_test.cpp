// The marks kept against a crash: what is written is read back to the same marks and the same
// point-file bytes, a torn or foreign file is refused, a record of another or a changed volume is
// never applied, and only a file newer than the saved marks is offered.
#include "marking/recovery/recovery_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "marking/points/point_file.h"
#include "marking/recovery/state_folder.h"
#include "tests/import/analyze_pair.h"

namespace {

// Three distinct sizes, so a mapping that swaps axes gives a different slice shape.
constexpr StoredSize kStored = {{20, 30, 40}};

// Reads in binary so the bytes come back exactly as written, for comparing a set-aside copy with
// FormatRecovery's text.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Three slanted lines marked as axial sections of the stored volume.
std::vector<SliceLine> SomeLines(const SliceAxes& axes) {
  // Each line must end on the last row for the resume checks, and that row depends on the mapping
  // passed in.
  const int last_row = SliceRows(axes, kStored) - 1;
  return {{3, 0, 5, static_cast<double>(last_row), 2},
          {7, 0, 6, static_cast<double>(last_row), 9},
          {1, 0, 1, static_cast<double>(last_row), 17}};
}

// A full record: the volume path, the marks path, the volume file's size and modification time in
// nanoseconds, the stored size, the time the record was made, and point text formatted through the
// axial mapping.
RecoveryRecord SomeRecord(const std::string& volume) {
  const SliceAxes axes = SliceAxesFor(Orientation::kAxial);
  const std::vector<SliceLine> lines = SomeLines(axes);
  RecoveryRecord r;
  r.volume = volume;
  r.marks = "/data/head_msp.txt";
  r.stamp = {123456, 1766000000123456789};
  r.stored = kStored;
  r.made = 1766019723;
  r.point_text = FormatPointFile(lines.data(), 3, axes, kStored);
  return r;
}

class RecoveryFileTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempFolder(); }
  void TearDown() override { RemoveFolder(dir_); }
  std::string dir_;
};

TEST_F(RecoveryFileTest, WrittenMarksComeBackAsTheSameMarksAndTheSameSave) {
  // Paths with the characters the format escapes, and the mapping that wrote them found second.
  for (const std::string& volume :
       {std::string("/data/head.nii.gz"), std::string("/data/odd\\name\nwith break.nii")}) {
    SCOPED_TRACE(volume);
    const RecoveryRecord kept = SomeRecord(volume);
    // The state folder below dir_ does not exist yet, so WriteRecovery must create it, and with
    // mode 0700.
    const std::string path = RecoveryFileOf(dir_ + "/state/dorvane", kept.volume, kept.marks);
    std::string error;
    ASSERT_TRUE(WriteRecovery(path, kept, &error)) << error;
    struct stat folder;
    ASSERT_EQ(stat((dir_ + "/state/dorvane").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "the state folder is the user's alone";

    RecoveryRecord read;
    ASSERT_TRUE(ReadRecovery(path, &read).ok());
    EXPECT_EQ(read.volume, kept.volume);
    EXPECT_EQ(read.marks, kept.marks);
    EXPECT_EQ(read.stamp, kept.stamp);
    EXPECT_EQ(read.made, kept.made);
    EXPECT_EQ(read.point_text, kept.point_text);

    // Sagittal is tried first and must not fit, so the axial mapping that wrote the text is found
    // at index 1.
    const std::vector<SliceAxes> mappings = {SliceAxesFor(Orientation::kSagittal),
                                             SliceAxesFor(Orientation::kAxial)};
    std::vector<SliceLine> lines;
    size_t fitting = 0;
    // RecoveredLines checks the record against the volume path, its stamp and the stored size, and
    // only then reads the marks through the mappings.
    const ReadStatus status =
        RecoveredLines(read, volume, kept.stamp, kStored, mappings, &lines, &fitting);
    ASSERT_TRUE(status.ok()) << status.message;
    EXPECT_EQ(fitting, 1u);
    EXPECT_TRUE(SameMarks(SomeLines(mappings[1]), lines.data(), static_cast<int>(lines.size())));
    // Saved after the restore, the marks are the bytes a save before the crash would have written.
    EXPECT_EQ(FormatPointFile(lines.data(), static_cast<int>(lines.size()), mappings[1], kStored),
              kept.point_text);
  }
}

TEST_F(RecoveryFileTest, ATornFileIsRefusedWhereverItEnds) {
  const std::string whole = FormatRecovery(SomeRecord("/data/head.nii"));
  RecoveryRecord read;
  ASSERT_TRUE(ParseRecovery(whole, "kept", &read).ok());
  // Even a file cut inside a number of the marks, which would still read as a point file.
  for (size_t length = 0; length < whole.size(); ++length) {
    RecoveryRecord untouched;
    untouched.volume = "before";
    // A failed read must not write into the record, which the volume field shows by keeping
    // "before".
    EXPECT_FALSE(ParseRecovery(whole.substr(0, length), "kept", &untouched).ok())
        << "cut at " << length;
    EXPECT_EQ(untouched.volume, "before");
  }
}

TEST_F(RecoveryFileTest, FilesOfAnotherFormAreRefusedForTheirOwnReason) {
  const std::string good = FormatRecovery(SomeRecord("/data/head.nii"));
  // Replaces the first occurrence of from in a copy of the good text. from must occur in that
  // text.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "kept:1: not a Dorvane recovery file"},
      {replaced("Dorvane recovery 1", "Dorvane recovery 2"), "kept:1: not a Dorvane recovery file"},
      {replaced("volume /data", "volume \\q/data"), "kept:2: expected \"volume PATH\""},
      {replaced("marks /data/head_msp.txt", "marks "), "kept:3: expected \"marks PATH\""},
      {replaced("volume-file 123456", "volume-file -5"),
       "kept:4: expected \"volume-file SIZE NANOSECONDS\""},
      {replaced("stored 20 30 40", "stored 20 0 40"),
       "kept:5: expected \"stored X Y Z\" with sizes of at least 1"},
      {replaced("stored 20 30 40", "stored 20  30 40"),
       "kept:5: expected \"stored X Y Z\" with sizes of at least 1"},
      {replaced("made 1766019723", "made soon"), "kept:6: expected \"made SECONDS\""},
      {replaced("\n3\n", "\n4\n"), "kept (marks):4: the file announces 4 lines but ends after 3"},
      {good.substr(0, good.size() - 4), "kept:11: the file is cut short (no \"end\" line)"},
  };
  for (const auto& c : cases) {
    RecoveryRecord read;
    const ReadStatus status = ParseRecovery(c.text, "kept", &read);
    EXPECT_EQ(status.exit_status, kRecoveryRefused) << c.message;
    EXPECT_EQ(status.message, c.message);
  }
}

TEST_F(RecoveryFileTest, MarksOfAnotherOrAChangedVolumeAreNeverApplied) {
  const RecoveryRecord kept = SomeRecord("/data/head.nii");
  const std::vector<SliceAxes> axial = {SliceAxesFor(Orientation::kAxial)};
  // Each case changes one fact the record was made for: the volume path, the modification time by
  // one nanosecond, the file size by one byte, or the stored z size. Every change must be named,
  // lines must be cleared, and fitting must stay 7.
  const struct {
    const char* name;
    std::string volume;
    VolumeStamp stamp;
    StoredSize stored;
    std::string message;
  } cases[] = {
      {"another volume", "/data/other.nii", kept.stamp, kStored,
       "the marks were made on /data/head.nii"},
      {"rewritten",
       "/data/head.nii",
       {123456, 1766000000123456790},
       kStored,
       "/data/head.nii has changed since the marks were made"},
      {"resized",
       "/data/head.nii",
       {123457, kept.stamp.modified_ns},
       kStored,
       "/data/head.nii has changed since the marks were made"},
      {"other sizes",
       "/data/head.nii",
       kept.stamp,
       {{20, 30, 41}},
       "the marks were made on a volume of 20 x 30 x 40 voxels"},
  };
  for (const auto& c : cases) {
    std::vector<SliceLine> lines(1);
    size_t fitting = 7;
    const ReadStatus status =
        RecoveredLines(kept, c.volume, c.stamp, c.stored, axial, &lines, &fitting);
    EXPECT_EQ(status.message, c.message) << c.name;
    EXPECT_TRUE(lines.empty()) << c.name;
    EXPECT_EQ(fitting, 7u) << c.name;
  }
  // Lines that lie outside the volume fail the resume path's own checks.
  RecoveryRecord outside = kept;
  // This text passes the identity checks, but its z 99 lies beyond the stored z size of 40, so the
  // resume checks refuse it and name the file as the kept marks.
  outside.point_text = "1\n0 0 99 \t 0 39 99\n";
  std::vector<SliceLine> lines;
  size_t fitting = 0;
  EXPECT_EQ(
      RecoveredLines(outside, kept.volume, kept.stamp, kStored, axial, &lines, &fitting).message,
      "the kept marks:2: z 99 lies outside the volume (z 0..39)");
}

TEST_F(RecoveryFileTest, OnlyMarksNewerThanTheSaveAreOffered) {
  const std::string recovery = dir_ + "/recovery-0123456789abcdef.txt";
  const std::string marks = dir_ + "/head_msp.txt";
  // Writes a file, then sets both its access and modification times to exactly the second and
  // nanosecond given.
  const auto touch = [](const std::string& path, time_t seconds, long ns) {
    std::ofstream(path) << "x";
    const timespec times[2] = {{seconds, ns}, {seconds, ns}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  EXPECT_FALSE(RecoveryIsNewer(recovery, marks)) << "nothing kept";
  touch(recovery, 1766000000, 500);
  EXPECT_TRUE(RecoveryIsNewer(recovery, marks)) << "never saved";
  // The two times differ by one nanosecond either way, so the comparison must use full nanosecond
  // timestamps, not whole seconds.
  touch(marks, 1766000000, 501);
  EXPECT_FALSE(RecoveryIsNewer(recovery, marks)) << "saved a nanosecond later";
  touch(marks, 1766000000, 499);
  EXPECT_TRUE(RecoveryIsNewer(recovery, marks)) << "changed a nanosecond after the save";
}

TEST_F(RecoveryFileTest, OneFilePerVolumeAndPlaceSetAsideAndRemoved) {
  // The name depends on both the volume and the marks path: the same pair always gives the same
  // name, a different marks path gives another, and the name's length matches the sample.
  const std::string beside = RecoveryFileOf(dir_, "/data/head.nii", "/data/head_msp.txt");
  const std::string rater =
      RecoveryFileOf(dir_, "/data/head.nii", "/data/derivatives/dorvane-a/head_msp.txt");
  EXPECT_NE(beside, rater);
  EXPECT_EQ(beside, RecoveryFileOf(dir_, "/data/head.nii", "/data/head_msp.txt"));
  EXPECT_EQ(beside.size(), dir_.size() + std::string("/recovery-0123456789abcdef.txt").size());

  std::string error;
  const RecoveryRecord kept = SomeRecord("/data/head.nii");
  ASSERT_TRUE(WriteRecovery(beside, kept, &error)) << error;
  // Setting the file aside renames it by replacing .txt with -set-aside.txt and keeps its bytes.
  // The original path then has nothing to offer.
  const std::string aside = SetRecoveryAside(beside, &error);
  EXPECT_EQ(aside, beside.substr(0, beside.size() - 4) + "-set-aside.txt") << error;
  EXPECT_EQ(ReadWhole(aside), FormatRecovery(kept));
  EXPECT_FALSE(RecoveryIsNewer(beside, "/nowhere")) << "set aside, never offered again";

  ASSERT_TRUE(WriteRecovery(beside, kept, &error)) << error;
  // Removing a file that is already gone succeeds, but setting it aside fails, returning an empty
  // path and the system's error.
  EXPECT_TRUE(RemoveRecovery(beside, &error));
  EXPECT_TRUE(RemoveRecovery(beside, &error)) << "nothing there is fine";
  EXPECT_EQ(SetRecoveryAside(beside, &error), "");
  EXPECT_EQ(error, "Cannot move " + beside + " aside: No such file or directory");
}

// UserStateFolder follows the XDG Base Directory rule. An absolute XDG_STATE_HOME is used as
// given. An unset, empty or relative one falls back to HOME/.local/state. With neither variable
// set, the result is empty.
TEST(UserStateFolderTest, FollowsTheBaseDirectoryRule) {
  const struct {
    const char* state_home;  // null: unset
    const char* home;
    std::string folder;
  } cases[] = {
      {"/s", "/h", "/s/dorvane"},
      {nullptr, "/h", "/h/.local/state/dorvane"},
      {"", "/h", "/h/.local/state/dorvane"},
      {"relative/state", "/h", "/h/.local/state/dorvane"},
      {nullptr, nullptr, ""},
  };
  const char* saved_state = std::getenv("XDG_STATE_HOME");
  const char* saved_home = std::getenv("HOME");
  // Copies are kept because the pointers getenv returned may not survive the setenv and unsetenv
  // calls below.
  const std::string kept_state = saved_state ? saved_state : "";
  const std::string kept_home = saved_home ? saved_home : "";
  for (const auto& c : cases) {
    c.state_home ? setenv("XDG_STATE_HOME", c.state_home, 1) : unsetenv("XDG_STATE_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(UserStateFolder(), c.folder);
  }
  // Puts both variables back as they were, unsetting any that had been unset.
  saved_state ? setenv("XDG_STATE_HOME", kept_state.c_str(), 1) : unsetenv("XDG_STATE_HOME");
  saved_home ? setenv("HOME", kept_home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
