// dorvane-msp report on the sample study: the planes drawn on the pictures where the known planes
// cut each section (the PNG read back), the plots' figures equal to agree's, the refusals, and
// its command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "marking/open/volume_for_marking.h"
#include "marking/place/marks_place.h"
#include "marking/points/point_file_read.h"
#include "msp/command_line.h"
#include "msp/msp_run.h"
#include "msp/offset_agreement.h"
#include "msp/png_picture.h"
#include "msp/volume_picture.h"
#include "samples/sample_study.h"

namespace fs = std::filesystem;

namespace {

// The number of sample volumes, taken from the array itself.
constexpr size_t kVolumes = sizeof kSampleStudyVolumes / sizeof kSampleStudyVolumes[0];

// Runs the command in this process. A parse problem fails the test, but the command is run anyway.
// Both streams go to temporary files, which are rewound, read back whole into *out and *err, and
// then closed.
int RunMsp(const std::vector<std::string>& words, std::string* out, std::string* err) {
  std::vector<const char*> argv = {"dorvane-msp"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  MspCommand command;
  const std::string problem =
      ParseMspCommandLine(static_cast<int>(argv.size()), argv.data(), &command);
  EXPECT_EQ(problem, "");
  std::FILE* out_file = std::tmpfile();
  std::FILE* err_file = std::tmpfile();
  const int status = RunMspCommand(command, out_file, err_file);
  for (auto [file, text] : {std::pair{out_file, out}, std::pair{err_file, err}}) {
    std::rewind(file);
    text->clear();
    for (int ch; (ch = std::fgetc(file)) != EOF;) text->push_back(static_cast<char>(ch));
    std::fclose(file);
  }
  return status;
}

// A file that cannot be opened yields an empty string.
std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A copy of the sample study of its own for each test, removed after it.
class ReportTest : public ::testing::Test {
 protected:
  // The folder joins the test's name with the process id, so separate tests and runs each get
  // their own study; whatever an earlier run left there is removed before the study is written.
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = (fs::path(::testing::TempDir()) /
            ("report_" + std::string(test->name()) + "_" + std::to_string(getpid())))
               .string();
    fs::remove_all(dir_);
    std::string error;
    ASSERT_TRUE(WriteSampleStudy(dir_ + "/study", &error)) << error;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Study() const { return dir_ + "/study"; }
  std::string Truth() const { return Study() + "/derivatives/dorvane-truth"; }
  // The point file for one rater's marks on sample volume `volume`, placed as the tools place it:
  // the absolute study root, the volume looked up by name, and the marks in the study under that
  // rater.
  std::string PointFile(const std::string& rater, size_t volume) const {
    StudyPlace place{fs::absolute(Study()).string(), rater, ""};
    return PlaceOfMarks(VolumeReferenceOfPath(fs::absolute(Study()).string() + "/" +
                                                  kSampleStudyVolumes[volume],
                                              SeriesLookup::kByName),
                        MarksInStudy(place))
        .point_file;
  }

  std::string dir_;
};

// Each point file's lines: every line's end points in slice coordinates (col, row, slice).
struct SliceLineEnds {
  // Index 0 is the column, 1 the row and 2 the slice, as StoredToSlice fills them.
  double upper[3], lower[3];
};

// Fails the test if the file cannot be read. Each end is mapped from stored voxel coordinates
// through the volume's slice axes, which the caller sets with SetMarkedSliceAxes beforehand.
std::vector<SliceLineEnds> LinesOnSlices(const MarkedVolume& volume, const std::string& path) {
  std::vector<PointFileLine> lines;
  EXPECT_TRUE(ReadPointFile(path, &lines).ok()) << path;
  std::vector<SliceLineEnds> ends;
  for (const PointFileLine& line : lines) {
    SliceLineEnds e;
    for (auto [p, into] : {std::pair{line.upper, e.upper}, std::pair{line.lower, e.lower}}) {
      const double xyz[3] = {p.x, p.y, p.z};
      StoredToSlice(volume.axes, volume.stored, xyz, &into[0], &into[1], &into[2]);
    }
    ends.push_back(e);
  }
  return ends;
}

// Whether the folder's colour is at (x, y) of the picture or a pixel beside it on its row.
bool ColouredNear(const RgbPicture& picture, int x, int y, RgbColour colour) {
  // One pixel of slack either way along the row allows for rounding of the drawn line; columns
  // outside the picture are skipped, not read.
  for (int dx = -1; dx <= 1; ++dx) {
    if (x + dx >= 0 && x + dx < picture.width && PixelColour(picture, x + dx, y) == colour)
      return true;
  }
  return false;
}

TEST_F(ReportTest, PicturesShowTheKnownPlanesWhereTheyCutEachSection) {
  std::string out, err;
  ASSERT_EQ(RunMsp({"report", Truth(), "--out", dir_ + "/report"}, &out, &err), 0) << err;
  // Only the truth folder is reported, so its lines are drawn in folder colour 0.
  const RgbColour truth = FolderColour(0);
  for (size_t v = 0; v < kVolumes; ++v) {
    SCOPED_TRACE(kSampleStudyVolumes[v]);
    RgbPicture picture;
    std::string error;
    char name[32];
    // Pictures are named by the volume's index, padded to five digits.
    std::snprintf(name, sizeof name, "/report/pictures/v%05zu.png", v);
    ASSERT_TRUE(ReadPngPicture(dir_ + name, &picture, &error)) << error;
    OpenedVolume opened;
    ASSERT_TRUE(ReadVolumeForMarking(Study() + "/" + kSampleStudyVolumes[v], nullptr, &opened).ok());
    ASSERT_TRUE(opened.orientation_given);
    SetMarkedSliceAxes(opened.volume.get(), opened.header_axes);
    const MarkedVolume& volume = *opened.volume;
    const std::vector<SliceLineEnds> lines = LinesOnSlices(volume, PointFile("truth", v));

    std::vector<int> marked;
    // The three axial sections to check are the slices of the first, middle and last line, in the
    // file's order.
    for (const SliceLineEnds& line : lines) marked.push_back(static_cast<int>(std::lround(line.upper[2])));
    const std::vector<int> shown = {marked.front(), marked[marked.size() / 2], marked.back()};
    int left = 0, axial = 0, coronal = 0;
    // The picture holds four sections side by side: three axial ones, then a coronal one. Each is
    // zsize wide and followed by a 4-pixel gap, so for zsize 40 they start at columns 0, 44, 88
    // and 132.
    for (int section = 0; section < 4; ++section) {
      const bool is_coronal = section == 3;
      // The marked midline runs front to back, so its mean row is the head's centre.
      double rows = 0;
      for (const SliceLineEnds& line : lines) rows += line.upper[1] + line.lower[1];
      const int centre_row = static_cast<int>(std::lround(rows / (2 * lines.size())));
      for (const SliceLineEnds& line : lines) {
        if (is_coronal) {
          // Where the marked line crosses the centre row, on its slice's row of the section.
          const double t = (centre_row - line.upper[1]) / (line.lower[1] - line.upper[1]);
          const double col = line.upper[0] + t * (line.lower[0] - line.upper[0]);
          EXPECT_TRUE(ColouredNear(picture, left + static_cast<int>(std::lround(col)),
                                   static_cast<int>(std::lround(line.upper[2])), truth))
              << "coronal, slice " << line.upper[2];
          ++coronal;
        } else if (std::lround(line.upper[2]) == shown[section]) {
          for (const double* end : {line.upper, line.lower}) {
            EXPECT_TRUE(ColouredNear(picture, left + static_cast<int>(std::lround(end[0])),
                                     static_cast<int>(std::lround(end[1])), truth))
                << "slice " << shown[section] << " row " << end[1];
          }
          ++axial;
        }
      }
      left += volume.zsize + 4;
    }
    // Each shown slice must carry exactly one line, and the coronal section must cross every line.
    EXPECT_EQ(axial, 3);
    EXPECT_EQ(coronal, static_cast<int>(lines.size()));
    // Four sections of zsize each, plus three gaps of 4 pixels.
    EXPECT_EQ(picture.width, 4 * volume.zsize + 12);
  }
}

// The numbers after `label` in agree's summary: "median M, ..., 95th percentile P".
std::pair<std::string, std::string> AgreeFigures(const std::string& text, const std::string& label) {
  // The label goes into the pattern as it is, so callers escape its parentheses. The figures stay
  // text, so they compare exactly with the page's attributes. When nothing matches, the test fails
  // and both strings come back empty.
  std::smatch m;
  const std::regex figures(label + ": median ([0-9.]+), mean [0-9.]+, 95th percentile ([0-9.]+)");
  EXPECT_TRUE(std::regex_search(text, m, figures)) << label << " in\n" << text;
  return {m[1], m[2]};
}

TEST_F(ReportTest, PlotsCarryAgreesFiguresAndFlaggedVolumesComeFirst) {
  // Rater B: the truth moved along the volume's first stored axis by 0.4 voxels per volume and
  // turned a little about the second, so every volume differs by another amount.
  for (size_t v = 0; v < kVolumes; ++v) {
    // Rater B's x becomes x + 0.4 v + 0.02 v z. For volume 2, a point at z = 10 moves 0.8 + 0.4 =
    // 1.2 voxels; volume 0 is left as it is.
    std::vector<PointFileLine> lines;
    ASSERT_TRUE(ReadPointFile(PointFile("truth", v), &lines).ok());
    std::ostringstream text;
    // The form ReadPointFile takes: the count of lines, then six numbers for each line, upper end
    // first.
    text << lines.size() << "\n";
    for (const PointFileLine& line : lines) {
      for (const VoxelPoint& p : {line.upper, line.lower})
        text << p.x + 0.4 * v + 0.02 * v * p.z << " " << p.y << " " << p.z << " ";
      text << "\n";
    }
    // The sample study has no folder for rater B, so it is made before writing.
    fs::create_directories(fs::path(PointFile("B", v)).parent_path());
    std::ofstream(PointFile("B", v)) << text.str();
  }
  const std::string b = Study() + "/derivatives/dorvane-B";
  std::string agree_out, out, err;
  ASSERT_EQ(RunMsp({"agree", Truth(), b}, &agree_out, &err), 0) << err;
  // agree runs first so that its summary can be checked against the plots; --flag-mm 1.5 decides
  // which volumes the page lists first.
  ASSERT_EQ(RunMsp({"report", Truth(), b, "--out", dir_ + "/report", "--flag-mm", "1.5"}, &out,
                   &err),
            0)
      << err;
  const std::string page = FileText(dir_ + "/report/index.html");
  std::smatch m;
  std::vector<std::pair<std::string, std::string>> plotted;
  // Each plot carries its median and 95th percentile as attributes, the angle plot first and the
  // distance plot second.
  const std::regex plot("data-median=\"([0-9.]+)\" data-percentile95=\"([0-9.]+)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), plot); it != std::sregex_iterator();
       ++it)
    plotted.emplace_back((*it)[1], (*it)[2]);
  ASSERT_EQ(plotted.size(), 2u);
  EXPECT_EQ(plotted[0], AgreeFigures(agree_out, "angle \\(degrees\\)"));
  EXPECT_EQ(plotted[1], AgreeFigures(agree_out, "distance \\(mm\\)"));
  EXPECT_NE(page.find("data-bias=\""), std::string::npos);

  // Volumes further apart than 1.5 mm are listed before the others, in their own order.
  std::vector<std::string> distances, order;
  // Takes each volume's subject and mean distance from agree's per-volume lines, in agree's order,
  // and splits them at the 1.5 mm flag.
  const std::regex measured("(sub-0[0-9])[^\n]*\n  truth and B: angle [0-9.]+ degrees, distance mean ([0-9.]+)");
  std::vector<std::string> far, near;
  for (auto it = std::sregex_iterator(agree_out.begin(), agree_out.end(), measured);
       it != std::sregex_iterator(); ++it)
    (std::stod((*it)[2]) > 1.5 ? far : near).push_back((*it)[1]);
  // With one group empty, the order check could not show that flagged volumes come first.
  ASSERT_FALSE(far.empty());
  ASSERT_FALSE(near.empty());
  far.insert(far.end(), near.begin(), near.end());
  // The page's headings give the order in which volumes are shown: the far ones first, then the
  // near ones, each group in agree's order.
  const std::regex heading("<h3>[^<]*(sub-0[0-9])_T1w");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), heading);
       it != std::sregex_iterator(); ++it)
    order.push_back((*it)[1]);
  EXPECT_EQ(order, far);
}

TEST_F(ReportTest, UnreadableVolumeIsListedWithoutAPicture) {
  const std::string damaged = Study() + "/" + kSampleStudyVolumes[1];
  // Cutting the second volume to 400 bytes breaks its gzip stream.
  fs::resize_file(damaged, 400);
  std::string out, err;
  // The run ends with the volume-refused status, yet the page is still written and names the
  // reason.
  EXPECT_EQ(RunMsp({"report", Truth(), "--out", dir_ + "/report"}, &out, &err), kMspVolumeRefused);
  const std::string reason = "The gzip stream of " + damaged + " is broken (unexpected end of file)";
  EXPECT_EQ(err, "dorvane-msp: " + reason + "\n");
  const std::string page = FileText(dir_ + "/report/index.html");
  EXPECT_NE(page.find("No picture: " + reason), std::string::npos);
  for (size_t v = 0; v < kVolumes; ++v) {
    char name[32];
    std::snprintf(name, sizeof name, "/report/pictures/v%05zu.png", v);
    // Only the damaged volume, index 1, is missing its picture.
    EXPECT_EQ(fs::exists(dir_ + name), v != 1) << name;
  }
}

TEST_F(ReportTest, UnwritableFolderIsRefusedBeforeAnythingIsDrawn) {
  // A plain file where a folder must go makes the report folder impossible to create.
  std::ofstream(dir_ + "/a file") << "not a folder";
  std::string out, err;
  EXPECT_EQ(RunMsp({"report", Truth(), "--out", dir_ + "/a file/report"}, &out, &err),
            kMspOutputFailed);
  EXPECT_EQ(err, "dorvane-msp: " + dir_ +
                     "/a file/report: cannot be written (Not a directory); nothing drawn\n");
  // The refusal comes before any drawing, so nothing reaches stdout.
  EXPECT_EQ(out, "");
}

TEST(ReportCommandLine, OptionsAndTheirRefusals) {
  struct Case {
    std::vector<const char*> words;
    const char* problem;
  };
  // Options take their value either after "=" or as the next word. A refusal names the option and
  // quotes the bad value.
  const Case cases[] = {
      {{"report", "A", "B", "--out=R", "--flag-degrees", "0.5", "--flag-mm=3"}, ""},
      {{"report", "A"}, "report needs --out REPORT_DIR"},
      {{"report", "--out", "R"}, "report needs at least one folder"},
      {{"report", "A", "--out", "R", "--out", "S"}, "--out is given twice"},
      {{"report", "A", "--out", "R", "--flag-mm", "-1"}, "--flag-mm takes a number of at least 0, not \"-1\""},
      {{"report", "A", "--out", "R", "--flag-degrees=2x"},
       "--flag-degrees takes a number of at least 0, not \"2x\""},
      {{"report", "A", "--out", "R", "--csv"}, "unknown option \"--csv\" (report)"},
      {{"report", "A", "--out"}, "--out needs a folder"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"dorvane-msp"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    MspCommand command;
    EXPECT_EQ(ParseMspCommandLine(static_cast<int>(argv.size()), argv.data(), &command), c.problem)
        << c.words.back();
  }
  const char* argv[] = {"dorvane-msp", "report", "A", "B", "--out=R", "--flag-degrees", "0.5"};
  MspCommand command;
  ASSERT_EQ(ParseMspCommandLine(7, argv, &command), "");
  EXPECT_EQ(command.kind, MspCommandKind::kReport);
  EXPECT_EQ(command.files, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(command.report.out_dir, "R");
  EXPECT_EQ(command.report.flag_degrees, 0.5);
  // --flag-mm is not given, so it keeps its default of 2.
  EXPECT_EQ(command.report.flag_mm, 2);
}

TEST(OffsetAgreement, OffsetsFromTheCentreAndLimits) {
  // 101 voxels of 0.5 mm along x: the centre is at 25 mm.
  const VolumeGeometry volume = GridGeometry(101, 50, 50, 0.5, 1, 1);
  double a = 0, b = 0;
  // Offsets are signed distances from the centre along the first plane's normal. The first plane
  // gives 27 - 25 = 2; the second, with its normal turned, is x = 24 and gives -1.
  ASSERT_TRUE(PlaneOffsets({{1, 0, 0}, 27}, {{-1, 0, 0}, -24}, volume, &a, &b));
  EXPECT_DOUBLE_EQ(a, 2);
  EXPECT_DOUBLE_EQ(b, -1);
  // Planes across different axes have no common direction to measure along, so they are refused.
  EXPECT_FALSE(PlaneOffsets({{1, 0, 0}, 27}, {{0, 1, 0}, 3}, volume, &a, &b));
  // For 1, 2 and 3, the bias is the mean 2, the sd is the sample standard deviation 1, and the
  // limits are bias ± 1.96 sd.
  const LimitsOfAgreement limits = AgreementLimits({1, 2, 3});
  EXPECT_DOUBLE_EQ(limits.bias, 2);
  EXPECT_DOUBLE_EQ(limits.sd, 1);
  EXPECT_DOUBLE_EQ(limits.lower, 2 - 1.96);
  EXPECT_DOUBLE_EQ(limits.upper, 2 + 1.96);
  // An empty list gives a count of 0.
  EXPECT_EQ(AgreementLimits({}).count, 0u);
}

}  // namespace
