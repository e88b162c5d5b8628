// The routes of a study that name point files, end to end on one BIDS study holding a DICOM
// series: propose --out for two raters (given the series' folder, and one of its files), the study
// list's state after it, and agree pairing the two raters' files with the series.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "marking/study/study_session.h"
#include "msp/command_line.h"
#include "msp/msp_run.h"
#include "msp/study_volume.h"
#include "samples/dicom_writer.h"
#include "samples/phantom.h"

namespace fs = std::filesystem;

namespace {

// Runs dorvane-msp with `words` in the current folder; its status, its streams into *out, *err.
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

class StudyRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) / "study_routes";
    fs::remove_all(root_);
    fs::create_directories(root_ / "sub-01/anat/axial_u16");
    std::ofstream(root_ / "dataset_description.json") << "{}";
    // An axial head phantom written as a DICOM series, one file per slice.
    Phantom phantom = MakeAxialPhantom(44, 48, 32, 12);
    const Scene* s = phantom.scene;
    DicomSampleSeries series;
    series.folder = (root_ / "sub-01/anat/axial_u16").string();
    series.columns = s->xsize;
    series.rows = s->ysize;
    series.slices = s->zsize;
    series.slice_gap = 1.0;
    series.value = [s](int c, int r, int k) {
      return static_cast<int>(s->data[(static_cast<size_t>(k) * s->ysize + r) * s->xsize + c]);
    };
    files_ = WriteDicomSampleSeries(series);
    DestroyScene(phantom.scene);
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(root_.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(cwd_), 0);
    fs::remove_all(root_);
  }

  fs::path root_;
  std::vector<std::string> files_;
  char cwd_[4096] = {};
};

TEST_F(StudyRoutesTest, ProposalsForRatersAreFoundByTheListAndPairedByAgree) {
  std::string out, err;
  // The series by its folder, and by one of its files, as a user types them in the study.
  ASSERT_EQ(RunMsp({"propose", "--out", "derivatives/dorvane-alice", "sub-01/anat/axial_u16"},
                   &out, &err),
            0)
      << err;
  const std::string first_file = "sub-01/anat/axial_u16/" + fs::path(files_[0]).filename().string();
  ASSERT_EQ(RunMsp({"propose", "--out", "derivatives/dorvane-bob", first_file}, &out, &err), 0)
      << err;
  for (const char* rater : {"alice", "bob"}) {
    const std::string folder = std::string("derivatives/dorvane-") + rater + "/sub-01/anat/";
    EXPECT_TRUE(fs::is_regular_file(folder + "axial_u16_msp.txt")) << rater;
    EXPECT_TRUE(fs::is_regular_file(folder + "axial_u16_msp.json")) << rater;
    EXPECT_FALSE(fs::exists(folder + "axial_msp.txt")) << rater;
    EXPECT_FALSE(fs::exists(folder + "axial_u16")) << rater;
  }

  // The study list shows the proposal to each rater.
  for (const char* rater : {"alice", "bob"}) {
    StudySession session;
    session.place = StudyPlace{fs::absolute(".").lexically_normal().string(), rater, ""};
    if (session.place.root.size() > 1 && session.place.root.back() == '/')
      session.place.root.pop_back();
    session.List();
    ASSERT_EQ(session.volumes.size(), 1u);
    EXPECT_EQ(MarksText(session.marks[0]), "proposal only") << rater;
  }

  // agree pairs the two files and finds the series they were made on.
  EXPECT_EQ(FindStudyVolume({"."}, "sub-01/anat/axial_u16_msp.txt").path,
            "sub-01/anat/axial_u16");
  ASSERT_EQ(RunMsp({"agree", "--csv", "derivatives/dorvane-alice", "derivatives/dorvane-bob"},
                   &out, &err),
            0)
      << err;
  EXPECT_EQ(err, "");
  EXPECT_NE(out.find("sub-01/anat/axial_u16_msp.txt"), std::string::npos) << out;
  EXPECT_EQ(out.find("no volume found"), std::string::npos) << out;
}

}  // namespace
