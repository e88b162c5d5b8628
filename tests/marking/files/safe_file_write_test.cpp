#include "marking/files/safe_file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "marking/points/point_file_save.h"

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWhole(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// A fresh folder for one test, removed with whatever it holds at the end.
class SafeFileWrite : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/dorvane_safe_write_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name.data();
  }
  void TearDown() override {
    chmod(folder_.c_str(), 0700);
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  // Names in the folder, so that a left-over temporary file shows.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    DIR* dir = opendir(folder_.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
  }

  std::string folder_;
};

TEST_F(SafeFileWrite, WritesANewFileWithOrdinaryPermissions) {
  const std::string path = folder_ + "/p01_msp.txt";
  const mode_t old_mask = umask(027);
  std::string error;
  const bool ok = WriteFileReplacing(path, "2\nabc\n", &error);
  umask(old_mask);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(ReadWhole(path), "2\nabc\n");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // 0666 minus the umask, not 0600
  EXPECT_EQ(Entries(), std::vector<std::string>{"p01_msp.txt"});
}

TEST_F(SafeFileWrite, ReplacesAnExistingFileWhole) {
  const std::string path = folder_ + "/p01_msp.txt";
  WriteWhole(path, "a much longer old content that must not leave a tail\n");
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(path, "new\n", &error)) << error;
  EXPECT_EQ(ReadWhole(path), "new\n");
  ASSERT_TRUE(WriteFileReplacing(path, "", &error)) << error;
  EXPECT_EQ(ReadWhole(path), "");
  EXPECT_EQ(Entries(), std::vector<std::string>{"p01_msp.txt"});
}

TEST_F(SafeFileWrite, MissingFolderIsReportedWithItsReason) {
  const std::string path = folder_ + "/absent/p01_msp.txt";
  std::string error;
  EXPECT_FALSE(WriteFileReplacing(path, "2\n", &error));
  EXPECT_EQ(error, "Cannot write " + path + ": No such file or directory");
  EXPECT_TRUE(Entries().empty());
}

TEST_F(SafeFileWrite, NameTakenByAFolderFailsAndLeavesNoTemporaryFile) {
  const std::string path = folder_ + "/p01_msp.txt";
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  std::string error;
  EXPECT_FALSE(WriteFileReplacing(path, "2\n", &error));
  EXPECT_EQ(error, "Cannot write " + path + ": Is a directory");
  EXPECT_EQ(Entries(), std::vector<std::string>{"p01_msp.txt"});
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(SafeFileWrite, FolderWithoutWritePermissionKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root, where folder permissions do not bite";
  const std::string path = folder_ + "/p01_msp.txt";
  WriteWhole(path, "old\n");
  ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
  std::string error;
  EXPECT_FALSE(WriteFileReplacing(path, "new\n", &error));
  EXPECT_EQ(error, "Cannot write " + path + ": Permission denied");
  EXPECT_EQ(ReadWhole(path), "old\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"p01_msp.txt"});
}

// Makes writes beyond `bytes` fail with EFBIG for the guard's lifetime, as a full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit limit = old_limit_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_limit_;
  void (*old_handler_)(int);
};

TEST_F(SafeFileWrite, FailedWriteLeavesTheOldContentWhole) {
  const std::string path = folder_ + "/p01_msp.txt";
  WriteWhole(path, "2\nold line one\nold line two\n");
  const std::string big(64 * 1024, 'x');
  std::string error;
  bool ok;
  {
    const FileSizeLimit limit(1024);
    ok = WriteFileReplacing(path, big, &error);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "Cannot write " + path + ": File too large");
  EXPECT_EQ(ReadWhole(path), "2\nold line one\nold line two\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"p01_msp.txt"});
}

TEST_F(SafeFileWrite, SavePointFileWritesBesideTheVolumeAndSaysWhereOnFailure) {
  const SliceLine lines[] = {{89, 0, 90, 255, 64}, {89, 0, 89, 255, 77}};
  const MarkedVolumeSize size{256, 160, 181};
  std::string written, error;
  FileIdentity identity;
  ASSERT_EQ(SavePointFile(folder_ + "/p01.hdr", lines, 2, Orientation::kSagittal, size, nullptr,
                          &identity, &written, &error),
            WriteOutcome::kWritten)
      << error;
  EXPECT_EQ(written, folder_ + "/p01_msp.txt");
  EXPECT_EQ(ReadWhole(written), FormatPointFile(lines, 2, Orientation::kSagittal, size));
  EXPECT_EQ(identity, IdentifyFile(written));

  const std::string blocked = folder_ + "/p02_msp.txt";
  ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
  written.clear();
  EXPECT_EQ(SavePointFile(folder_ + "/p02.scn", lines, 2, Orientation::kSagittal, size, nullptr,
                          &identity, &written, &error),
            WriteOutcome::kFailed);
  EXPECT_EQ(error, "Cannot write " + blocked + ": Is a directory");
  EXPECT_TRUE(written.empty());
}

// A save killed half-way (here by the file size limit's signal, in the middle of writing) leaves
// the old file whole; what it leaves besides is gone by the end of the next save, at once where
// the file system has unnamed files.
TEST_F(SafeFileWrite, KilledSaveLeavesNothingForTheUserToCleanUp) {
  const struct {
    const char* what;
    bool named_only;
  } ways[] = {{"unnamed temporary file", false}, {"named temporary file", true}};
  const std::string path = folder_ + "/p01_msp.txt";
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    WriteWhole(path, "old\n");
    ReplaceOptions options;
    options.named_temporary_only = way.named_only;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      signal(SIGXFSZ, SIG_DFL);
      const rlimit small{1024, 1024};
      setrlimit(RLIMIT_FSIZE, &small);
      std::string error;
      WriteFileReplacing(path, std::string(64 * 1024, 'x'), options, nullptr, &error);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    EXPECT_EQ(ReadWhole(path), "old\n");
    if (!way.named_only) {
      EXPECT_EQ(Entries(), std::vector<std::string>{"p01_msp.txt"});
    }

    std::string error;
    ASSERT_EQ(WriteFileReplacing(path, "new\n", options, nullptr, &error), WriteOutcome::kWritten)
        << error;
    EXPECT_EQ(ReadWhole(path), "new\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"p01_msp.txt"});
  }
}

// What a killed save left is cleared when the volume opens again (the window asks at every open),
// before any new save: the old file stays whole and nothing else remains.
TEST_F(SafeFileWrite, InterruptedSaveIsClearedWhenItsVolumeOpens) {
  const std::string path = folder_ + "/p01_msp.txt";
  WriteWhole(path, "old\n");
  ReplaceOptions named;
  named.named_temporary_only = true;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    signal(SIGXFSZ, SIG_DFL);
    const rlimit small{16, 16};
    setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    WriteFileReplacing(path, std::string(1024, 'x'), named, nullptr, &error);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(Entries().size(), 2u) << "the killed save left its temporary file";
  RemoveInterruptedSaves(path);
  EXPECT_EQ(Entries(), std::vector<std::string>{"p01_msp.txt"});
  EXPECT_EQ(ReadWhole(path), "old\n");
}

// A temporary file of a save still in progress (locked by its copy) is not taken away, and the
// temporary files of other point files are left alone.
TEST_F(SafeFileWrite, CleanUpSparesSavesInProgressAndOtherFiles) {
  const std::string path = folder_ + "/p01_msp.txt";
  ReplaceOptions named;
  named.named_temporary_only = true;
  // Two interrupted saves: one of p01 (whose lock is taken, as by a running save), one of p02.
  for (const char* file : {"/p01_msp.txt", "/p02_msp.txt"}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_DFL);
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      const rlimit small{16, 16};
      setrlimit(RLIMIT_FSIZE, &small);
      std::string error;
      WriteFileReplacing(folder_ + file, std::string(1024, 'x'), named, nullptr, &error);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
  }
  std::vector<std::string> left = Entries();
  ASSERT_EQ(left.size(), 2u);
  std::sort(left.begin(), left.end());
  const std::string lock_path = folder_ + "/" + left[0];
  const int held = open(lock_path.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  std::string error;
  ASSERT_TRUE(WriteFileReplacing(path, "new\n", &error)) << error;
  std::vector<std::string> now = Entries();
  std::sort(now.begin(), now.end());
  left.push_back("p01_msp.txt");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(now, left) << "the locked file and p02's file stay";
  close(held);
}

// Paths as long as the system allows: a file name of the longest legal length, and a whole path
// one short of the path limit (which counts the final zero), with a short and the longest name.
TEST_F(SafeFileWrite, EveryLegalNameSaves) {
  const size_t name_max = static_cast<size_t>(pathconf(folder_.c_str(), _PC_NAME_MAX));
  const size_t path_max = static_cast<size_t>(pathconf(folder_.c_str(), _PC_PATH_MAX));
  ASSERT_GT(name_max, 20u);
  ASSERT_GT(path_max, 300u);
  const SliceLine lines[] = {{1, 0, 2, 9, 3}};
  const MarkedVolumeSize size{10, 10, 10};
  const struct {
    const char* what;
    size_t point_name_length;
    bool at_path_limit;
    char folder_letter;
  } cases[] = {
      {"longest file name", name_max, false, 'a'},
      {"path at the limit, short name", 20, true, 'b'},
      {"path at the limit, longest name", name_max, true, 'c'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = folder_;
    if (c.at_path_limit) {
      // Nested folders until the folder, a slash and the name make path_max - 1 characters.
      const size_t folder_length = path_max - 1 - 1 - c.point_name_length;
      while (folder.size() < folder_length) {
        size_t part = std::min(name_max, folder_length - folder.size() - 1);
        if (folder_length - folder.size() - 1 - part == 1) --part;  // no empty last folder
        folder += "/" + std::string(part, c.folder_letter);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder.size();
      }
    }
    // The point file's name is the volume's without its 4-character extension, plus "_msp.txt".
    const std::string volume = folder + "/" + std::string(c.point_name_length - 8, 'v') + ".scn";
    std::string written, error;
    FileIdentity identity;
    ASSERT_EQ(SavePointFile(volume, lines, 1, Orientation::kSagittal, size, nullptr, &identity,
                            &written, &error),
              WriteOutcome::kWritten)
        << error;
    if (c.at_path_limit) {
      EXPECT_EQ(written.size(), path_max - 1);
    }
    EXPECT_EQ(ReadWhole(written), FormatPointFile(lines, 1, Orientation::kSagittal, size));
  }
}

// Two copies saving the same file: a copy replaces only the file it last saw there (or the
// absence it saw); a file it has not seen is reported and left as the other copy wrote it, and a
// file that is gone is simply written again.
TEST_F(SafeFileWrite, FileReplacedMeanwhileIsNotOverwritten) {
  const std::string path = folder_ + "/p01_msp.txt";
  const struct {
    const char* what;
    std::function<void()> before;  // the state this copy saw
    std::function<void()> meanwhile;
    WriteOutcome outcome;
    const char* content_after;
  } cases[] = {
      {"nothing happened to the file", [&] { WriteWhole(path, "ours\n"); }, [] {},
       WriteOutcome::kWritten, "mine\n"},
      {"still absent", [] {}, [] {}, WriteOutcome::kWritten, "mine\n"},
      {"other copy saved it", [&] { WriteWhole(path, "ours\n"); },
       [&] {
         std::string e;
         WriteFileReplacing(path, "theirs\n", &e);
       },
       WriteOutcome::kChangedElsewhere, "theirs\n"},
      {"other copy created it", [] {},
       [&] {
         std::string e;
         WriteFileReplacing(path, "theirs\n", &e);
       },
       WriteOutcome::kChangedElsewhere, "theirs\n"},
      {"written in place", [&] { WriteWhole(path, "ours\n"); },
       [&] { std::ofstream(path, std::ios::binary | std::ios::in) << "ouch, longer\n"; },
       WriteOutcome::kChangedElsewhere, "ouch, longer\n"},
      {"removed: nothing to lose", [&] { WriteWhole(path, "ours\n"); },
       [&] { std::remove(path.c_str()); }, WriteOutcome::kWritten, "mine\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path.c_str());
    c.before();
    const FileIdentity seen = IdentifyFile(path);
    c.meanwhile();
    ReplaceOptions options;
    options.expected = &seen;
    FileIdentity written;
    std::string error;
    EXPECT_EQ(WriteFileReplacing(path, "mine\n", options, &written, &error), c.outcome) << error;
    EXPECT_EQ(ReadWhole(path), c.content_after);
    EXPECT_EQ(Entries(), std::vector<std::string>{"p01_msp.txt"});
    if (c.outcome == WriteOutcome::kWritten) {
      EXPECT_EQ(written, IdentifyFile(path));
      // What this copy wrote is what it expects next time.
      options.expected = &written;
      EXPECT_EQ(WriteFileReplacing(path, "again\n", options, &written, &error),
                WriteOutcome::kWritten);
    }
  }
}

}  // namespace
