/*
 * Damages a known-good 3 x 2 x 2 Analyze pair one way per FailureCase and checks every case
 * through three paths: the process-ending read_analyze in a child process, the returning
 * TryConvertAnalyze, and a failing conversion onto an output that a good pair already produced.
 * WriteDamagedPair empties the fixture folder before each case, so nothing from the previous case
 * remains. Expected messages hold the full standard error of the process-ending form, with "{dir}"
 * standing for the folder. The returning form must give the last line of that message without its
 * line feed, keep the open-file count unchanged and create no output. Further tests cover missing
 * inputs, an unwritable output, a full disk and an intact pair.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analyze_pair.h"
#include "import/analyze.h"
#include "open_files.h"

namespace {

using ::testing::ExitedWithCode;

// A good pair to damage: 3 x 2 x 2 signed 16-bit samples.
AnalyzePair GoodPair() {
  // The rest comes from AnalyzePair's defaults: dim[0] of 3, 16-bit samples of datatype 4,
  // little-endian order and a full 348-byte header. The 12 samples fill 3 x 2 x 2 exactly.
  AnalyzePair pair;
  pair.dim[1] = 3;
  pair.dim[2] = 2;
  pair.dim[3] = 2;
  pair.samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  return pair;
}

// One damage per case. bits is the output depth handed to the converter, status is the expected
// exit code, and message is the whole standard error, which may contain "{dir}".
struct FailureCase {
  const char* name;
  std::function<void(AnalyzePair&)> damage;
  int bits;
  int status;
  std::string message;
};

// The names are sorted because directory iteration order is unspecified; sorting lets two listings
// of the same folder compare equal.
std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class AnalyzeFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder();
    // The ASSERT stops the test when mkdtemp failed and returned an empty name, before any path is
    // built on it.
    ASSERT_FALSE(dir_.empty());
    out_ = dir_ + "/out.scn";
  }
  void TearDown() override { RemoveFolder(dir_); }

  // Writes the good pair damaged as the case says, with no output yet; returns the header path.
  std::string WriteDamagedPair(const FailureCase& c) {
    // Wiping the folder drops the previous case's pair, output and good pair, so every case starts
    // from an empty folder with out_ absent.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    AnalyzePair pair = GoodPair();
    c.damage(pair);
    return WriteAnalyzePair(dir_, "vol", pair);
  }

  // The message with "{dir}" standing for the test's folder.
  std::string InFolder(std::string message) const {
    // Only the first "{dir}" is replaced; 5 is its length.
    const size_t at = message.find("{dir}");
    if (at != std::string::npos) message.replace(at, 5, dir_);
    return message;
  }

  std::string dir_;
  std::string out_;
};

// Every way a pair can fail, with the exact standard error of the process-ending form.
std::vector<FailureCase> FailureCases() {
  // Status 2 marks header and file-finding failures; status 4 marks unknown datatypes and read or
  // write errors. 347 is not 348 in either byte order. The iMg case fails with the message naming
  // vol.img. An empty image with depth 12 fails at reading before the depth can fail at writing.
  return {
      {"not 348 in either order", [](AnalyzePair& p) { p.sizeof_hdr = 347; }, 16, 2,
       "** This is not an Analyze header.\n"},
      {"header too short for its first field", [](AnalyzePair& p) { p.header_bytes = 3; }, 16, 2,
       "** This is not an Analyze header.\n"},
      {"time series of no points", [](AnalyzePair& p) { p.dim[0] = 4, p.dim[4] = 0; }, 16, 2,
       "** This file has a 3D time series, I can't convert it.\n"},
      {"time series of two points", [](AnalyzePair& p) { p.dim[0] = 4, p.dim[4] = 2; }, 16, 2,
       "** This file has a 3D time series, I can't convert it.\n"},
      {"two dimensions", [](AnalyzePair& p) { p.dim[0] = 2; }, 16, 2,
       "** This file is not a 3D volume, I can't convert it.\n"},
      {"five dimensions", [](AnalyzePair& p) { p.dim[0] = 5; }, 16, 2,
       "** This file is not a 3D volume, I can't convert it.\n"},
      {"12-bit samples", [](AnalyzePair& p) { p.bitpix = 12; }, 16, 2,
       "** This is 12-bit data, only 8-, 16-bit and 32-bit data are supported.\n"},
      {"time series checked before the bit depth",
       [](AnalyzePair& p) { p.dim[0] = 4, p.dim[4] = 3, p.bitpix = 1; }, 16, 2,
       "** This file has a 3D time series, I can't convert it.\n"},
      {"no rows", [](AnalyzePair& p) { p.dim[2] = 0; }, 16, 2,
       "** This volume has a dimension below 1, I can't convert it.\n"},
      {"negative slice count", [](AnalyzePair& p) { p.dim[3] = -1; }, 16, 2,
       "** This volume has a dimension below 1, I can't convert it.\n"},
      {"more samples than an int counts",
       [](AnalyzePair& p) { p.dim[1] = p.dim[2] = p.dim[3] = 32767; }, 16, 2,
       "** This volume has too many samples, I can't convert it.\n"},
      {"image file spelled iMg", [](AnalyzePair& p) { p.image_extension = "iMg"; }, 16, 2,
       "** unable to open the image file {dir}/vol.img: No such file or directory.\n"},
      {"32-bit samples of type 64", [](AnalyzePair& p) { p.bitpix = 32, p.datatype = 64; }, 16, 4,
       "** unknown datatype 64.\n"},
      {"one row short", [](AnalyzePair& p) { p.samples.resize(9); }, 16, 4, "** read error.\n"},
      {"one sample short", [](AnalyzePair& p) { p.samples.resize(11); }, 8, 4, "** read error.\n"},
      {"32-bit samples one row short in the maximum pass",
       [](AnalyzePair& p) { p.bitpix = 32, p.datatype = 8, p.samples.resize(9); }, 16, 4,
       "** read error.\n"},
      {"output depth 12", [](AnalyzePair&) {}, 12, 4, "** write error.\n"},
      {"output depth 12 with an empty image file", [](AnalyzePair& p) { p.samples.clear(); }, 12, 4,
       "** read error.\n"},
      {"output depth 0 after the float warning",
       [](AnalyzePair& p) { p.bitpix = 32, p.datatype = 16; }, 0, 4,
       "warning: converting floating-point data to integer.\n** write error.\n"},
  };
}

// The failure line of a process-ending form's standard error: its last line, without the break.
std::string LastLine(const std::string& text) {
  // Drops the final line feed, then keeps what follows the last remaining one. For a single line,
  // rfind gives npos and npos + 1 wraps to 0, so the whole body is kept. The float-warning case
  // gives "** write error.". text must not be empty, or size() - 1 wraps.
  const std::string body = text.substr(0, text.size() - 1);
  return body.substr(body.rfind('\n') + 1);
}

TEST_F(AnalyzeFailureTest, EachFailureEndsWithItsMessageAndStatus) {
  for (const FailureCase& c : FailureCases()) {
    SCOPED_TRACE(c.name);
    const std::string header = WriteDamagedPair(c);
    // EXPECT_EXIT runs the call in a child process, so the check below sees the folder as the
    // child left it.
    EXPECT_EXIT(read_analyze(header.c_str(), out_.c_str(), c.bits), ExitedWithCode(c.status),
                ::testing::Eq(InFolder(c.message)));
    EXPECT_FALSE(std::filesystem::exists(out_)) << "no partial file where there was none";
  }
}

TEST_F(AnalyzeFailureTest, ReturningFormGivesTheSameFailureAndClosesEverything) {
  for (const FailureCase& c : FailureCases()) {
    SCOPED_TRACE(c.name);
    const std::string header = WriteDamagedPair(c);
    // Counted after the pair is written, so the comparison covers only the conversion's own
    // descriptors.
    const int files_before = OpenFileCount();
    const ReadStatus status = TryConvertAnalyze(header.c_str(), out_.c_str(), c.bits);
    EXPECT_EQ(status.exit_status, c.status);
    EXPECT_EQ(status.message, LastLine(InFolder(c.message)));
    EXPECT_EQ(OpenFileCount(), files_before);
    EXPECT_FALSE(std::filesystem::exists(out_)) << "no partial file where there was none";
  }
}

// A failed conversion onto a good output leaves it whole, and nothing beside it.
TEST_F(AnalyzeFailureTest, FailureLeavesAnEarlierOutputAsItWas) {
  for (const FailureCase& c : FailureCases()) {
    SCOPED_TRACE(c.name);
    const std::string header = WriteDamagedPair(c);
    // The good pair sits beside the damaged one. Converting it first gives a valid out_ to
    // snapshot along with the folder listing, and the failing run onto out_ must change neither,
    // so no stray file may appear beside it.
    const std::string good = WriteAnalyzePair(dir_, "good", GoodPair());
    ASSERT_EQ(TryConvertAnalyze(good.c_str(), out_.c_str(), 16).exit_status, 0);
    const ScnFile before = ReadScnFile(out_);
    const auto entries = FolderEntries(dir_);
    EXPECT_EQ(TryConvertAnalyze(header.c_str(), out_.c_str(), c.bits).exit_status, c.status);
    const ScnFile after = ReadScnFile(out_);
    EXPECT_EQ(after.header, before.header);
    EXPECT_EQ(after.data, before.data);
    EXPECT_EQ(FolderEntries(dir_), entries);
  }
}

TEST_F(AnalyzeFailureTest, MissingFilesAreNamedInTheirMessages) {
  // A missing header fails with status 2, and the message names the path and the word reading.
  const std::string missing = dir_ + "/absent.hdr";
  EXPECT_EXIT(read_analyze(missing.c_str(), out_.c_str(), 16), ExitedWithCode(2),
              ::testing::Eq("** unable to open " + missing +
                            " for reading: No such file or directory.\n"));

  // The image file is looked for before the output is opened.
  AnalyzePair lonely = GoodPair();
  // The image is written as lonely.raw, so the lonely.img the converter names is absent, and the
  // output folder below does not exist either.
  lonely.image_extension = "raw";
  const std::string header = WriteAnalyzePair(dir_, "lonely", lonely);
  const std::string unwritable = dir_ + "/no-such-folder/out.scn";
  EXPECT_EXIT(read_analyze(header.c_str(), unwritable.c_str(), 16), ExitedWithCode(2),
              ::testing::Eq("** unable to open the image file " + dir_ +
                            "/lonely.img: No such file or directory.\n"));

  // With both inputs present, the same unwritable output now fails at the open for writing.
  const std::string good = WriteAnalyzePair(dir_, "good", GoodPair());
  EXPECT_EXIT(read_analyze(good.c_str(), unwritable.c_str(), 16), ExitedWithCode(2),
              ::testing::Eq("** unable to open " + unwritable +
                            " for writing: No such file or directory.\n"));
}

TEST_F(AnalyzeFailureTest, FullDiskIsAWriteError) {
  const std::string good = WriteAnalyzePair(dir_, "good", GoodPair());
  // /dev/full opens but fails every write for lack of space, which the converter reports with
  // status 4.
  EXPECT_EXIT(read_analyze(good.c_str(), "/dev/full", 16), ExitedWithCode(4),
              ::testing::Eq("** write error.\n"));
}

TEST_F(AnalyzeFailureTest, IntactPairStillConverts) {
  const std::string good = WriteAnalyzePair(dir_, "good", GoodPair());
  EXPECT_EQ(read_analyze(good.c_str(), out_.c_str(), 16), 0);
  // 3 x 2 x 2 samples at 16 bits give 24 data bytes after the four header lines.
  EXPECT_EQ(ReadScnFile(out_).data.size(), 24u);
}

}  // namespace
