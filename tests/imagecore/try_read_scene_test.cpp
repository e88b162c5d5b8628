// The SCN reader's returning forms: each failure comes back with the status and the exact line the
// process-ending form prints, with nothing left open or allocated (the sanitizer build checks the
// memory); the header reader gives what the header declares without reading samples.
#include <sys/stat.h>

#include <string>

#include "imagecore/error.h"
#include "imagecore/scn_file.h"
#include "open_files.h"
#include "test_support.h"

namespace {

using std::string;

// Restores the allocation limit after each test. saved_limit_ is read when the fixture is built,
// before any test body lowers the limit, and TearDown puts it back before the base class tears
// down, so a lowered limit does not carry into later tests.
class TryReadSceneTest : public TempDirTest {
 protected:
  void TearDown() override {
    SetAllocationLimitBytes(saved_limit_);
    TempDirTest::TearDown();
  }
  const size_t saved_limit_ = AllocationLimitBytes();
};

struct DamagedCase {
  const char* name;
  string file;  // the file's bytes; the file is absent when `absent`
  string message;
  bool absent;
  bool header_reads;  // the header alone is fine; only the volume fails
};

// Each case runs the full reader and then the header reader on the same path. The open-file count
// taken before both calls must match afterwards, so neither failing call may leave a descriptor
// open.
TEST_F(TryReadSceneTest, EachDamageReturnsItsMessageAndReleasesEverything) {
  const DamagedCase cases[] = {
      {"missing file", "", "Cannot open {}: No such file or directory", true, false},
      {"empty file", "", "Input scene must be SCN", false, false},
      {"another format", "P5 2 2 255\n", "Input scene must be SCN", false, false},
      {"size not a number", "SCN 2 x 1 1 1 1 8\n",
       "Error:Invalid dimensions in SCN header in ReadScene", false, false},
      {"size zero", "SCN 2 0 1 1 1 1 8\n", "Error:Invalid dimensions in SCN header in ReadScene",
       false, false},
      {"count beyond 32 bits", "SCN 65536 65536 1 1 1 1 8\n",
       "Error:Too many voxels in SCN header in ReadScene", false, false},
      {"voxel size missing", "SCN 1 1 1 1 1",
       "Error:Invalid voxel sizes in SCN header in ReadScene", false, false},
      {"depth not a number", "SCN 1 1 1 1 1 1 eight\n",
       "Error:Invalid bit depth in SCN header in ReadScene", false, false},
      // 1000 x 1000 x 20 voxels need 80 MB as ints, beyond the 64 MiB limit set below.
      {"voxels beyond the allocation limit", "SCN 1000 1000 20 1 1 1 8\n",
       "Error:Cannot allocate memory space in AllocIntArray", false, true},
  };
  // 64u << 20 is 67,108,864 bytes, below the 80,000,000 the last case needs, so that case's header
  // parses and only the allocation fails.
  SetAllocationLimitBytes(64u << 20);
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The absent case uses a name that is never written; every other case rewrites damaged.scn
    // with its own bytes.
    const string path = c.absent ? PathTo("absent.scn") : WriteFile("damaged.scn", c.file);
    const int files_before = OpenFileCount();

    // Seeded with a non-null address, so the nullptr check below proves the failing reader cleared
    // the out-parameter rather than leaving it as it was.
    Scene* scene = reinterpret_cast<Scene*>(1);
    const ReadStatus status = TryReadScene(path.c_str(), &scene);
    EXPECT_EQ(status.exit_status, -1);
    string message = c.message;
    // Only the first "{}" is replaced; for the missing file the expected line becomes "Cannot open
    // <path>: No such file or directory".
    if (message.find("{}") != string::npos) message.replace(message.find("{}"), 2, path);
    EXPECT_EQ(status.message, message);
    EXPECT_EQ(scene, nullptr);

    SceneHeader header;
    const ReadStatus header_status = TryReadSceneHeader(path.c_str(), &header);
    // header_reads is set only for the allocation case, whose header is valid; every other case
    // must fail in the header reader with the same line the full reader returned.
    EXPECT_EQ(header_status.ok(), c.header_reads);
    if (!c.header_reads) {
      EXPECT_EQ(header_status.message, message);
    }
    EXPECT_EQ(OpenFileCount(), files_before);
  }
}

// An exit status of -1 ends the process with code 255, the low byte of -1. ExitWithStatus prints
// the line followed by a line feed, and ReadScene on a zero size dies with its own error line.
TEST_F(TryReadSceneTest, ProcessEndingFormPrintsTheReturnedLine) {
  const string path = WriteFile("bad.scn", "SCN 2 0 1 1 1 1 8\n");
  EXPECT_EXIT(ExitWithStatus(ReadStatus::Failed(-1, "Input scene must be SCN")),
              ::testing::ExitedWithCode(255), ExactMessage("Input scene must be SCN\n"));
  EXPECT_EXIT(ReadScene(path.c_str()), ::testing::ExitedWithCode(255),
              ErrorMessage("Invalid dimensions in SCN header", "ReadScene"));
}

// Opening a FIFO for reading blocks until a writer appears, and none ever does here, so the test
// only finishes if both readers refuse the path without that blocking open.
TEST_F(TryReadSceneTest, FifoIsRefusedWithoutWaitingForAWriter) {
  const string path = PathTo("pipe.scn");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const int files_before = OpenFileCount();
  Scene* scene = nullptr;
  const ReadStatus status = TryReadScene(path.c_str(), &scene);
  EXPECT_EQ(status.exit_status, -1);
  EXPECT_EQ(status.message, "Error:Not a regular file in ReadScene");
  EXPECT_EQ(scene, nullptr);
  SceneHeader header;
  EXPECT_EQ(TryReadSceneHeader(path.c_str(), &header).message, status.message);
  EXPECT_EQ(OpenFileCount(), files_before);
}

TEST_F(TryReadSceneTest, HeaderReaderGivesSizesDepthAndDataOffset) {
  // The header fields are spread over four lines; 3 x 2 x 4 voxels at 16 bits need 48 sample
  // bytes, all 0x01.
  const string file = "SCN\n3 2 4\n0.5 1.25 2\n16\n" + string(3 * 2 * 4 * 2, '\x01');
  const string path = WriteFile("good.scn", file);
  SceneHeader header;
  ASSERT_TRUE(TryReadSceneHeader(path.c_str(), &header).ok());
  EXPECT_EQ(header.xsize, 3);
  EXPECT_EQ(header.ysize, 2);
  EXPECT_EQ(header.zsize, 4);
  EXPECT_FLOAT_EQ(header.dx, 0.5f);
  EXPECT_FLOAT_EQ(header.dy, 1.25f);
  EXPECT_FLOAT_EQ(header.dz, 2.0f);
  EXPECT_EQ(header.depth, 16);
  // The samples start just past "16\n": 4 + 6 + 11 + 3 = 24 bytes in.
  EXPECT_EQ(header.data_offset, static_cast<long>(file.find("16\n") + 3));

  Scene* scene = nullptr;
  SceneHeader read;
  // The three-argument form also reports the header it parsed, and its offset must agree with the
  // header-only reader's.
  ASSERT_TRUE(TryReadScene(path.c_str(), &scene, &read).ok());
  EXPECT_EQ(read.data_offset, header.data_offset);
  // Every sample is the bytes 01 01, so it reads 0x0101 whichever byte order the reader uses; (2,
  // 1, 3) is the last voxel.
  EXPECT_EQ(Voxel(scene, 2, 1, 3), 0x0101);
  EXPECT_EQ(scene->max_value, 0x0101);
  DestroyScene(scene);
}

}  // namespace
