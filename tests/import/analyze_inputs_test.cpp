// What the import refuses to read from or write to: an output that is one of its inputs (by any
// link) and inputs that are FIFOs, which would block in open forever. And the header reader's
// value form, which leaves the process-wide header alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "analyze_pair.h"
#include "import/analyze.h"
#include "open_files.h"

namespace {

using ::testing::ExitedWithCode;

// Returns the whole file as bytes; a file that cannot be opened gives an empty string.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AnalyzeInputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder();
    ASSERT_FALSE(dir_.empty());
    AnalyzePair pair;
    pair.dim[1] = 3;
    pair.dim[2] = 2;
    pair.dim[3] = 2;
    pair.samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    header_ = WriteAnalyzePair(dir_, "vol", pair);
    // image_ is the name WriteAnalyzePair gives the image under the default img extension.
    image_ = dir_ + "/vol.img";
  }
  void TearDown() override { RemoveFolder(dir_); }

  std::string dir_;
  std::string header_;
  std::string image_;
};

struct SameFileCase {
  const char* name;
  // Makes the output path from the test's folder, header and image.
  std::string (*output)(const std::string& dir, const std::string& header,
                        const std::string& image);
  bool names_image;  // the message names the image rather than the header
};

TEST_F(AnalyzeInputsTest, OutputThatIsAnInputIsRefusedBeforeWriting) {
  // The two link cases give output paths whose text differs from either input, so the refusal has
  // to compare the files themselves. names_image picks which input the message names.
  const SameFileCase cases[] = {
      {"the header", [](const std::string&, const std::string& h, const std::string&) { return h; },
       false},
      {"the image", [](const std::string&, const std::string&, const std::string& i) { return i; },
       true},
      {"a symbolic link to the header",
       [](const std::string& d, const std::string& h, const std::string&) {
         std::filesystem::create_symlink(h, d + "/link.scn");
         return d + "/link.scn";
       },
       false},
      {"a hard link to the image",
       [](const std::string& d, const std::string&, const std::string& i) {
         std::filesystem::create_hard_link(i, d + "/hard.scn");
         return d + "/hard.scn";
       },
       true},
  };
  const std::string header_bytes = Contents(header_);
  const std::string image_bytes = Contents(image_);
  for (const SameFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = c.output(dir_, header_, image_);
    // The message names the output as given and the input it matches; the returning form carries
    // no trailing line feed.
    const std::string message = "** " + out + " is the same file as " +
                                (c.names_image ? image_ : header_) + ", I won't overwrite it.";
    const int files_before = OpenFileCount();
    const ReadStatus status = TryConvertAnalyze(header_.c_str(), out.c_str(), 16);
    EXPECT_EQ(status.exit_status, 2);
    EXPECT_EQ(status.message, message);
    EXPECT_EQ(OpenFileCount(), files_before);
    // The process-ending form prints the same line plus a line feed and exits with 2.
    EXPECT_EXIT(read_analyze(header_.c_str(), out.c_str(), 16), ExitedWithCode(2),
                ::testing::Eq(message + "\n"));
    // After both attempts the inputs must be unchanged, byte for byte.
    EXPECT_EQ(Contents(header_), header_bytes);
    EXPECT_EQ(Contents(image_), image_bytes);
  }
}

TEST_F(AnalyzeInputsTest, FifoInputsAreRefusedWithoutWaiting) {
  const std::string out = dir_ + "/out.scn";
  const std::string fifo_header = dir_ + "/pipe.hdr";
  // A FIFO in place of the header is refused with status 2, and the message names the FIFO.
  ASSERT_EQ(mkfifo(fifo_header.c_str(), 0600), 0);
  ReadStatus status = TryConvertAnalyze(fifo_header.c_str(), out.c_str(), 16);
  EXPECT_EQ(status.exit_status, 2);
  EXPECT_EQ(status.message, "** " + fifo_header + " is not a regular file.");

  // Replacing the image with a FIFO of the same name leaves a readable header, so only the image
  // check trips. The count and the absent output show the refusal leaves no descriptor open and
  // creates no output.
  std::filesystem::remove(image_);
  ASSERT_EQ(mkfifo(image_.c_str(), 0600), 0);
  const int files_before = OpenFileCount();
  status = TryConvertAnalyze(header_.c_str(), out.c_str(), 16);
  EXPECT_EQ(status.exit_status, 2);
  EXPECT_EQ(status.message, "** " + image_ + " is not a regular file.");
  EXPECT_EQ(OpenFileCount(), files_before);
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(AnalyzeInputsTest, HeaderReaderFillsAValueAndLeavesTheLastHeaderAlone) {
  // hdr is the process-wide header. Zeroing it first lets the final check show that the value form
  // did not touch it, since its sizeof_hdr stays 0.
  hdr = AnalyzeHeader{};
  AnalyzeHeader header{};
  ASSERT_TRUE(TryReadAnalyzeHeader(header_.c_str(), &header).ok());
  EXPECT_EQ(header.sizeof_hdr, 348);
  EXPECT_EQ(header.bitpix, 16);
  EXPECT_EQ(header.dim[0], 3);
  EXPECT_EQ(header.dim[1], 3);
  EXPECT_EQ(header.dim[2], 2);
  EXPECT_EQ(header.dim[3], 2);
  // The value is 0 because the pair was written in the default little-endian order.
  EXPECT_EQ(header.big_endian, 0);
  EXPECT_EQ(hdr.sizeof_hdr, 0);

  // A failure leaves the caller's value as it was.
  const AnalyzeHeader before = header;
  const std::string missing = dir_ + "/absent.hdr";
  // A missing path fails with status 2, and the message lacks the line feed of the process-ending
  // form.
  const ReadStatus status = TryReadAnalyzeHeader(missing.c_str(), &header);
  EXPECT_EQ(status.exit_status, 2);
  EXPECT_EQ(status.message,
            "** unable to open " + missing + " for reading: No such file or directory.");
  EXPECT_EQ(header.dim[1], before.dim[1]);
}

}  // namespace
