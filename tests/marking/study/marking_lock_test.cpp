// The lock of a study volume in a rater's folder: a second window of the same rater is told who
// holds it, a lock left by a process that is gone on this host is taken over, one on another host
// is not, two raters never meet each other's locks, and a lock leaves no folder it made behind.
#include "marking/study/marking_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/import/analyze_pair.h"

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A process id that no process has any more: a child that has ended and been reaped.
int64_t GoneProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

class MarkingLockTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder();
    lock_ = MarkingLockFileOf(dir_ + "/derivatives/dorvane-alice",
                              dir_ + "/derivatives/dorvane-alice/sub-01/anat/head_msp.txt");
  }
  void TearDown() override { RemoveFolder(dir_); }

  // Another window of this rater on this host: a live process that is not this one.
  LockHolder OtherWindow() const {
    LockHolder other = ThisProcessHolder("/study/sub-01/anat/head.nii", 1766000000);
    other.process = getppid();
    return other;
  }

  void Stand(const LockHolder& holder) {
    std::string error;
    LockHolder unused;
    ASSERT_EQ(TakeMarkingLock(lock_, holder, &unused, &error), LockOutcome::kTaken) << error;
  }

  std::string dir_;
  std::string lock_;
};

TEST_F(MarkingLockTest, ASecondWindowIsToldWhoHoldsTheVolumeUntilItIsReleased) {
  const LockHolder first = OtherWindow();
  Stand(first);
  EXPECT_EQ(lock_.substr(0, dir_.size() + 34), dir_ + "/derivatives/dorvane-alice/.locks/");
  EXPECT_EQ(ReadWhole(lock_), FormatLock(first));

  const LockHolder second = ThisProcessHolder("/study/sub-01/anat/head.nii", 1766000100);
  LockHolder holder;
  std::string error;
  EXPECT_EQ(TakeMarkingLock(lock_, second, &holder, &error), LockOutcome::kHeld);
  EXPECT_EQ(holder.host, first.host);
  EXPECT_EQ(holder.process, first.process);
  EXPECT_EQ(holder.since, 1766000000);
  EXPECT_EQ(holder.volume, "/study/sub-01/anat/head.nii");
  EXPECT_EQ(ReadWhole(lock_), FormatLock(first)) << "the holder's lock is left as it was";

  ReleaseMarkingLock(lock_, second);  // not the holder: nothing happens
  EXPECT_EQ(TakeMarkingLock(lock_, second, &holder, &error), LockOutcome::kHeld);
  EXPECT_EQ(TakeMarkingLock(lock_, first, &holder, &error), LockOutcome::kTaken)
      << "the holder opening it again";
  ReleaseMarkingLock(lock_, first);
  EXPECT_EQ(TakeMarkingLock(lock_, second, &holder, &error), LockOutcome::kTaken);
  EXPECT_EQ(ReadWhole(lock_), FormatLock(second));
}

TEST_F(MarkingLockTest, ALockOfAGoneProcessIsTakenOverOnlyOnItsOwnHost) {
  const struct {
    const char* name;
    const char* host;  // null: this host
    const char* text;  // null: the lock of a process on `host` that is gone
    LockOutcome outcome;
  } cases[] = {
      {"gone here", nullptr, nullptr, LockOutcome::kTaken},
      {"gone elsewhere, or not", "another-host.example", nullptr, LockOutcome::kHeld},
      {"not a lock", nullptr, "host\n", LockOutcome::kTaken},
      {"empty", nullptr, "", LockOutcome::kTaken},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LockHolder stale = ThisProcessHolder("/study/head.nii", 1766000000);
    stale.process = GoneProcess();
    if (c.host) stale.host = c.host;
    Stand(OtherWindow());  // makes the folder; replaced below
    std::ofstream(lock_, std::ios::binary | std::ios::trunc)
        << (c.text ? c.text : FormatLock(stale));

    const LockHolder me = ThisProcessHolder("/study/head.nii", 1766000500);
    LockHolder holder;
    std::string error;
    EXPECT_EQ(TakeMarkingLock(lock_, me, &holder, &error), c.outcome) << error;
    if (c.outcome == LockOutcome::kTaken) {
      EXPECT_EQ(ReadWhole(lock_), FormatLock(me));
    } else {
      EXPECT_EQ(holder.host, c.host);
    }
    std::remove(lock_.c_str());
  }
}

TEST_F(MarkingLockTest, TwoRatersNeverBlockEachOther) {
  const std::string volume = dir_ + "/sub-01/anat/head.nii";
  std::string error;
  LockHolder holder;
  for (const char* rater : {"alice", "bob"}) {
    const std::string folder = dir_ + "/derivatives/dorvane-" + std::string(rater);
    const std::string lock = MarkingLockFileOf(folder, folder + "/sub-01/anat/head_msp.txt");
    LockHolder other = OtherWindow();
    EXPECT_EQ(TakeMarkingLock(lock, other, &holder, &error), LockOutcome::kTaken)
        << rater << ": " << error;
  }
}

TEST_F(MarkingLockTest, AVolumeOnlyLookedAtLeavesNoFolderBehind) {
  const std::string rater = dir_ + "/derivatives/dorvane-alice";
  const std::string lock = MarkingLockFileOf(rater, rater + "/head_msp.txt");
  const LockHolder me = ThisProcessHolder("/study/head.nii", 1766000000);
  LockHolder holder;
  std::string error, made;
  ASSERT_EQ(TakeMarkingLock(lock, me, &holder, &error, &made), LockOutcome::kTaken) << error;
  EXPECT_EQ(made, dir_ + "/derivatives");
  ReleaseMarkingLock(lock, me, made);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/derivatives"));

  // A save meanwhile keeps the rater's folder; only the empty lock folder goes.
  ASSERT_EQ(TakeMarkingLock(lock, me, &holder, &error, &made), LockOutcome::kTaken) << error;
  std::ofstream(rater + "/head_msp.txt") << "1\n";
  ReleaseMarkingLock(lock, me, made);
  EXPECT_TRUE(std::filesystem::exists(rater + "/head_msp.txt"));
  EXPECT_FALSE(std::filesystem::exists(rater + "/.locks"));
}

TEST_F(MarkingLockTest, AFolderThatCannotBeWrittenIsSaid) {
  std::ofstream(dir_ + "/file") << "x";
  const std::string lock = MarkingLockFileOf(dir_ + "/file/dorvane-alice", "/p_msp.txt");
  LockHolder holder;
  std::string error;
  EXPECT_EQ(TakeMarkingLock(lock, OtherWindow(), &holder, &error), LockOutcome::kFailed);
  EXPECT_EQ(error, "Cannot lock " + lock + ": cannot create " + dir_ +
                       "/file/dorvane-alice/.locks: Not a directory");
}

TEST(LockTextTest, ReadsBackWhatItWritesAndNothingElse) {
  LockHolder holder;
  holder.host = "ws-7";
  holder.process = 4242;
  holder.since = 1766000000;
  holder.token = "00ff";
  holder.volume = "/study/two\nlines.nii";
  const std::string text = FormatLock(holder);
  EXPECT_EQ(text,
            "host ws-7\nprocess 4242\nsince 1766000000\ntoken 00ff\nvolume /study/two lines.nii\n");
  LockHolder read;
  ASSERT_TRUE(ParseLock(text, &read));
  EXPECT_EQ(read.host, "ws-7");
  EXPECT_EQ(read.process, 4242);
  EXPECT_EQ(read.since, 1766000000);
  EXPECT_EQ(read.token, "00ff");
  for (const std::string& bad :
       {std::string("host ws-7\nprocess 0\nsince 1\ntoken t\nvolume v\n"),
        std::string("host ws-7\nprocess 12x\nsince 1\ntoken t\nvolume v\n"),
        std::string("host \nprocess 12\nsince 1\ntoken t\nvolume v\n"),
        std::string("host ws-7\nprocess 12\nsince 1\ntoken t\n")})
    EXPECT_FALSE(ParseLock(bad, &read)) << bad;
}

}  // namespace
