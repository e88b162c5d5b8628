/*
 * Tests WriteFileReplacing, which leaves the path holding either the whole new content or its old
 * content, and SavePointFile, which derives the point-file name from a volume path and writes
 * FormatPointFile's text through it. Each test runs in a fresh temporary folder and lists its
 * entries afterwards, so any temporary file left by a failed write is caught. A failure returns
 * false and sets the error to "Cannot write PATH: reason", using the system's text for the reason.
 */
#include "app/marking/safe_file_write.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/marking/point_file_save.h"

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
    // Uses TMPDIR when it is set and not empty, otherwise /tmp. mkdtemp replaces the six X's in a
    // writable, NUL-terminated copy of the pattern.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/dorvane_safe_write_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name.data();
  }
  void TearDown() override {
    // Restores write permission first, since a test may leave the folder read-only, and then rm
    // could not delete its contents.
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
  // Under a umask of 027 the file must come out as 0640, showing that its mode follows the umask
  // rather than the temporary file's own mode.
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
  // Empty content must also replace the file, leaving it zero bytes long.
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
  // Root is not stopped by folder write permission, so this refusal cannot be produced there.
  if (geteuid() == 0) GTEST_SKIP() << "running as root, where folder permissions do not bite";
  const std::string path = folder_ + "/p01_msp.txt";
  WriteWhole(path, "old\n");
  // With the folder read-only nothing new can be created in it, so the write must fail and leave
  // the old file as it was.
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
  // SIGXFSZ is ignored first, because going past the limit would otherwise raise it and end the
  // test process instead of failing the write with EFBIG.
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
  // 64 KiB against a 1 KiB limit, so the write fails part way through.
  const std::string big(64 * 1024, 'x');
  std::string error;
  bool ok;
  {
    // The limit is scoped so that it is lifted before the checks read the file and the fixture
    // deletes the folder.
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
  // For the volume p01.hdr the name becomes p01_msp.txt: the volume's extension is replaced with
  // _msp.txt, as it is for p02.scn below.
  ASSERT_TRUE(
      SavePointFile(folder_ + "/p01.hdr", lines, 2, kOrientationSagittal, size, &written, &error))
      << error;
  EXPECT_EQ(written, folder_ + "/p01_msp.txt");
  EXPECT_EQ(ReadWhole(written), FormatPointFile(lines, 2, kOrientationSagittal, size));

  const std::string blocked = folder_ + "/p02_msp.txt";
  // A folder named p02_msp.txt blocks the save. written stays empty and the error names the
  // derived path.
  ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
  written.clear();
  EXPECT_FALSE(
      SavePointFile(folder_ + "/p02.scn", lines, 2, kOrientationSagittal, size, &written, &error));
  EXPECT_EQ(error, "Cannot write " + blocked + ": Is a directory");
  EXPECT_TRUE(written.empty());
}

}  // namespace
