// agree on folders of point files written from known planes: the per-volume figures, the pairing
// by relative path, the summary statistics, refused files, the CSV and what the folder walk reads.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imagecore/scene.h"
#include "imagecore/scn_file.h"
#include "marking_files.h"
#include "msp/agreement_summary.h"
#include "msp/marked_folder.h"
#include "msp/msp_run.h"
#include "msp/study_volume.h"
#include "msp/volume_agreement.h"

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

// The point file's folders are created first, so any relative path can be written into a fresh
// test folder.
void WritePlane(const std::string& path, Vec3 normal, double offset, Vec3 voxel_size) {
  fs::create_directories(fs::path(path).parent_path());
  WritePointFile(path, MarkedPlane(normal, offset, 0, voxel_size));
}

// The mean distance between z = c and a plane tilted by `tilt` radians about the line z = c,
// x = mid across x from mid - half to mid + half: each plane's points are taken at their distance
// from the other, weighted by the planes' areas over the rectangle (1 and 1 / cos tilt).
double TiltedMean(double tilt, double half) {
  // A point on z = c at distance u from the axis lies u sin(tilt) from the tilted plane, and the
  // mean of |u| over the span is half / 2.
  const double flat_part = std::sin(tilt) * half / 2;
  // A point on the tilted plane above offset u stands u tan(tilt) from z = c; this part is
  // weighted by 1 / cos(tilt), the tilted plane's larger area. For 5 degrees and half 120 the mean
  // comes to about 5.24.
  const double tilted_part = std::tan(tilt) * half / 2;
  return (flat_part + tilted_part / std::cos(tilt)) / (1 + 1 / std::cos(tilt));
}

TEST(MeasureVolumeAgreement, KnownPlanesWithAndWithoutTheVolume) {
  // Voxels of 1 x 1 x 2 mm; A marks z = 100 mm. A volume of 241 x 181 x 120 voxels spans
  // x 0..240 mm, the points' own x range too.
  const Vec3 voxel{1, 1, 2};
  const double tilt = 5 * kPi / 180;
  // With 2 mm z voxels a slope in millimetres halves in voxel units while x stays, so the voxel
  // angle is atan(tan(tilt) / 2).
  const double tilt_in_voxels = std::atan(std::tan(tilt) / 2);  // z halves in voxels
  struct Case {
    const char* what;
    Vec3 normal;
    double offset;
    bool with_volume;
    double angle, mean, largest;
  };
  // The tilted plane's offset is its normal dotted with (120, 0, 100), so it crosses z = 100 at x
  // = 120; the largest distance is at either end of x 0..240, 120 tan(tilt) mm or half that in 2
  // mm voxels, and 3 mm apart is 1.5 voxels.
  const Case cases[] = {
      {"3 mm apart, in mm", {0, 0, 1}, 103, true, 0, 3, 3},
      {"3 mm apart, in voxels", {0, 0, 1}, 103, false, 0, 1.5, 1.5},
      {"5 degrees about x = 120, in mm",
       {-std::sin(tilt), 0, std::cos(tilt)},
       100 * std::cos(tilt) - 120 * std::sin(tilt),
       true,
       5,
       TiltedMean(tilt, 120),
       120 * std::tan(tilt)},
      {"5 degrees about x = 120, in voxels",
       {-std::sin(tilt), 0, std::cos(tilt)},
       100 * std::cos(tilt) - 120 * std::sin(tilt),
       false,
       tilt_in_voxels * 180 / kPi,
       TiltedMean(tilt_in_voxels, 120),
       60 * std::tan(tilt)},
  };
  const std::string dir = TestFolder();
  const std::vector<RaterFolder> folders = {{dir + "A", "A"}, {dir + "B", "B"}};
  const std::string point_file = "sub-01/anat/sub-01_T1w_msp.txt";
  WritePlane(dir + "A/" + point_file, {0, 0, 1}, 100, voxel);
  // Voxels of 1 x 1 x 2 mm over 241 x 181 x 120 give the millimetre figures; without it the same
  // files are measured in voxels.
  const VolumeGeometry volume = GridGeometry(241, 181, 120, voxel.x, voxel.y, voxel.z);
  for (const Case& c : cases) {
    // Only B's file changes between cases, overwriting the last one, while A's plane stays at z =
    // 100.
    WritePlane(dir + "B/" + point_file, c.normal, c.offset, voxel);
    const VolumeAgreement agreement = MeasureVolumeAgreement(
        folders, point_file, {true, true}, "v.scn", c.with_volume ? &volume : nullptr);
    ASSERT_EQ(agreement.pairs.size(), 1u) << c.what;
    const PairAgreement& pair = agreement.pairs[0];
    ASSERT_EQ(pair.result, PairResult::kMeasured) << c.what;
    EXPECT_EQ(pair.comparison.in_millimetres, c.with_volume) << c.what;
    EXPECT_EQ(agreement.volume, c.with_volume ? "v.scn" : "") << c.what;
    EXPECT_NEAR(pair.comparison.angle_degrees, c.angle, 1e-6) << c.what;
    ASSERT_TRUE(pair.comparison.planes.measured) << c.what;
    EXPECT_NEAR(pair.comparison.planes.mean, c.mean, 1e-6) << c.what;
    EXPECT_NEAR(pair.comparison.planes.largest, c.largest, 1e-6) << c.what;
  }
}

// The fields run count, median, mean, 95th percentile, largest. Empty input gives all zeros; an
// even count takes the mean of the middle two, so 1..4 has median 2.5; rank ceil(0.95 n) of three
// values is the third, 3.
TEST(Summarise, MedianMeanNearestRankPercentileAndLargest) {
  struct Case {
    std::vector<double> values;
    SummaryFigures want;
  };
  std::vector<double> one_to_twenty, one_to_twenty_one;
  for (int i = 1; i <= 21; ++i) {
    if (i <= 20) one_to_twenty.push_back(i);
    one_to_twenty_one.push_back(i);
  }
  const Case cases[] = {
      {{}, {0, 0, 0, 0, 0}},
      {{3, 1, 2}, {3, 2, 2, 3, 3}},
      {{4, 1, 3, 2}, {4, 2.5, 2.5, 4, 4}},
      // Rank ceil(0.95 n): 19 of 20, 20 of 21.
      {one_to_twenty, {20, 10.5, 10.5, 19, 20}},
      {one_to_twenty_one, {21, 11, 11, 20, 21}},
  };
  for (const Case& c : cases) {
    const SummaryFigures got = Summarise(c.values);
    EXPECT_EQ(got.count, c.want.count);
    EXPECT_DOUBLE_EQ(got.median, c.want.median) << c.values.size();
    EXPECT_DOUBLE_EQ(got.mean, c.want.mean) << c.values.size();
    EXPECT_DOUBLE_EQ(got.percentile95, c.want.percentile95) << c.values.size();
    EXPECT_DOUBLE_EQ(got.largest, c.want.largest) << c.values.size();
  }
}

// The last component counts even with a trailing slash; without the prefix the whole name stays,
// and a name that is only the prefix is kept as it is.
TEST(RaterName, TheFoldersLastComponentWithoutThePrefix) {
  EXPECT_EQ(RaterName("study/derivatives/dorvane-A"), "A");
  EXPECT_EQ(RaterName("study/derivatives/dorvane-A/"), "A");
  EXPECT_EQ(RaterName("/tmp/proposals"), "proposals");
  EXPECT_EQ(RaterName("x/dorvane-"), "dorvane-");
}

// A study with raters A, B and "C,x": sub-01 marked by all three with its volume beside, sub-02
// by A and B with a volume that cannot be read, sub-03 by A alone, sub-"4" by B and C, whose file
// is broken.
class AgreeStudy : public testing::Test {
 protected:
  // With 4 mm voxels sub-01's planes at 100, 104 and 100 mm are 4, 0 and 4 mm apart, and sub-02's
  // at 100 and 108 mm, whose volume is refused, come to 8 / 4 = 2 voxels.
  void SetUp() override {
    dir_ = TestFolder();
    study_ = dir_ + "study/";
    const std::string d = study_ + "derivatives/";
    folders_ = {d + "dorvane-A", d + "dorvane-B", d + "dorvane-C,x"};
    const Vec3 voxel{4, 4, 4};
    const std::string sub01 = "/sub-01/anat/sub-01_T1w_msp.txt";
    const std::string sub02 = "/sub-02/anat/sub-02_T1w_msp.txt";
    WritePlane(folders_[0] + sub01, {0, 0, 1}, 100, voxel);
    WritePlane(folders_[1] + sub01, {0, 0, 1}, 104, voxel);
    WritePlane(folders_[2] + sub01, {0, 0, 1}, 100, voxel);
    WritePlane(folders_[0] + sub02, {0, 0, 1}, 100, voxel);
    WritePlane(folders_[1] + sub02, {0, 0, 1}, 108, voxel);
    WritePlane(folders_[0] + "/sub-03/anat/sub-03_T1w_msp.txt", {0, 0, 1}, 100, voxel);
    WritePlane(folders_[1] + "/sub-\"4\"_msp.txt", {0, 0, 1}, 100, voxel);
    WriteText(folders_[2] + "/sub-\"4\"_msp.txt", "2\n1 2 3\n");
    // Beside the point files, never read as one.
    WriteText(folders_[0] + "/sub-01/anat/sub-01_T1w_msp.json", "{}");

    // 61 x 41 x 60 voxels of 4 mm hold the points: x 0..240 mm, y 20..160, z 100 to 108.
    Scene* scene = CreateScene(61, 41, 60);
    scene->dx = scene->dy = scene->dz = 4;
    fs::create_directories(study_ + "sub-01/anat");
    volume_ = study_ + "sub-01/anat/sub-01_T1w.scn";
    WriteScene(scene, volume_.c_str());
    DestroyScene(scene);
    fs::create_directories(study_ + "sub-02/anat");
    broken_volume_ = study_ + "sub-02/anat/sub-02_T1w.scn";
    // Named as SCN but not one, so reading it fails and sub-02 falls back to voxels.
    WriteText(broken_volume_, "SCAN 1 1 1\n");
  }

  // Runs agree on the folders; its streams in out_ and err_.
  int Run(bool csv) {
    MspCommand command;
    command.kind = MspCommandKind::kAgree;
    command.files = folders_;
    command.csv = csv;
    // Each stream is read back before fclose, since a tmpfile is removed when closed.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunMspCommand(command, out, err);
    out_ = StreamContents(out);
    err_ = StreamContents(err);
    std::fclose(out);
    std::fclose(err);
    return status;
  }

  std::string BrokenFileMessage() const {
    return folders_[2] +
           "/sub-\"4\"_msp.txt:2: expected 6 numbers (upper x y z, lower x y z), "
           "found 3 words";
  }

  std::string dir_, study_, volume_, broken_volume_;
  std::vector<std::string> folders_;
  std::string out_, err_;
};

TEST_F(AgreeStudy, CsvPairsByRelativePathEveryPairOfThreeFolders) {
  // The run ends with the volume's status though a point file was refused as well; the refused
  // point file is reported before the refused volume.
  EXPECT_EQ(Run(true), kMspVolumeRefused);
  EXPECT_EQ(err_, "dorvane-msp: " + BrokenFileMessage() + "\ndorvane-msp: " + broken_volume_ +
                      ": Input scene must be SCN\n");
  // Quoted fields: the rater with a comma, the name with quotes, the reason naming both.
  std::string quoted_broken;
  // CSV quoting doubles each quote and wraps any field holding a comma or quote in quotes.
  for (const char ch : BrokenFileMessage())
    quoted_broken += ch == '"' ? "\"\"" : std::string(1, ch);
  // Rows sort by relative path, and sub-"4" comes before sub-01 because the quote byte sorts below
  // the digit 0; within a file pairs follow folder order. A pair is missing when either side lacks
  // its file, with every reason joined by "; ", and refused when both files exist but one cannot
  // be read; the volume column is empty unless the volume was read.
  EXPECT_EQ(out_,
            "point_file,volume,first,second,result,unit,angle_degrees,planes_mean_distance,"
            "planes_largest_distance,reason\n"
            "\"sub-\"\"4\"\"_msp.txt\",,A,B,missing,,,,,not marked by A\n"
            "\"sub-\"\"4\"\"_msp.txt\",,A,\"C,x\",missing,,,,,\"not marked by A; " +
                quoted_broken +
                "\"\n"
                "\"sub-\"\"4\"\"_msp.txt\",,B,\"C,x\",refused,,,,,\"" +
                quoted_broken +
                "\"\n"
                "sub-01/anat/sub-01_T1w_msp.txt," +
                volume_ +
                ",A,B,measured,mm,0.000000,4.000000,4.000000,\n"
                "sub-01/anat/sub-01_T1w_msp.txt," +
                volume_ +
                ",A,\"C,x\",measured,mm,0.000000,0.000000,0.000000,\n"
                "sub-01/anat/sub-01_T1w_msp.txt," +
                volume_ +
                ",B,\"C,x\",measured,mm,0.000000,4.000000,4.000000,\n"
                "sub-02/anat/sub-02_T1w_msp.txt,,A,B,measured,voxel,0.000000,2.000000,2.000000,\n"
                "sub-02/anat/sub-02_T1w_msp.txt,,A,\"C,x\",missing,,,,,\"not marked by C,x\"\n"
                "sub-02/anat/sub-02_T1w_msp.txt,,B,\"C,x\",missing,,,,,\"not marked by C,x\"\n"
                "sub-03/anat/sub-03_T1w_msp.txt,,A,B,missing,,,,,not marked by B\n"
                "sub-03/anat/sub-03_T1w_msp.txt,,A,\"C,x\",missing,,,,,\"not marked by C,x\"\n"
                "sub-03/anat/sub-03_T1w_msp.txt,,B,\"C,x\",missing,,,,,\"not marked by B; not "
                "marked by C,x\"\n");
}

// The A and B summary counts two volumes, but their distances are split by unit: one in mm from
// sub-01, one in voxels from sub-02.
TEST_F(AgreeStudy, TextSummaryPerPairAndTheVolumesOnlySomeMarked) {
  EXPECT_EQ(Run(false), kMspVolumeRefused);
  const std::string zero = "median 0.0000, mean 0.0000, 95th percentile 0.0000, largest 0.0000";
  const std::string four = "median 4.0000, mean 4.0000, 95th percentile 4.0000, largest 4.0000";
  const std::string two = "median 2.0000, mean 2.0000, 95th percentile 2.0000, largest 2.0000";
  const std::string summary =
      "Summary:\n"
      "A and B: 2 volumes measured\n"
      "  angle (degrees): " +
      zero +
      "\n"
      "  distance (mm): " +
      four +
      " (1 volume)\n"
      "  distance (voxels): " +
      two +
      " (1 volume)\n"
      "A and C,x: 1 volume measured\n"
      "  angle (degrees): " +
      zero +
      "\n"
      "  distance (mm): " +
      zero +
      " (1 volume)\n"
      "B and C,x: 1 volume measured\n"
      "  angle (degrees): " +
      zero +
      "\n"
      "  distance (mm): " +
      four +
      " (1 volume)\n"
      "Marked in only some folders:\n"
      "  sub-\"4\"_msp.txt: marked by B, C,x (not by A)\n"
      "  sub-02/anat/sub-02_T1w_msp.txt: marked by A, B (not by C,x)\n"
      "  sub-03/anat/sub-03_T1w_msp.txt: marked by A (not by B, C,x)\n";
  const size_t at = out_.find("Summary:\n");
  ASSERT_NE(at, std::string::npos) << out_;
  EXPECT_EQ(out_.substr(at), summary);
  // Each volume's heading gives its unit and why voxels were used, then each pair's result or
  // problem.
  EXPECT_NE(out_.find("sub-\"4\"_msp.txt (in voxels: no volume found):\n"
                      "  not measured: " +
                      BrokenFileMessage() +
                      "\n"
                      "  not marked by A\n"),
            std::string::npos)
      << out_;
  EXPECT_NE(
      out_.find("sub-02/anat/sub-02_T1w_msp.txt (in voxels: volume " + broken_volume_ +
                " refused):\n"
                "  A and B: angle 0.0000 degrees, distance mean 2.0000, largest 2.0000 voxels\n"
                "  not marked by C,x\n"),
      std::string::npos)
      << out_;
}

// Only names ending _msp.txt are taken; the .json and notes files are passed over with no message,
// while links and the pipe are each reported.
TEST(FindPointFiles, ReadsOnlyPointFilesWithinTheFolder) {
  const std::string dir = TestFolder();
  const std::string rater = dir + "dorvane-A";
  WriteText(dir + "outside_msp.txt", "1\n");
  fs::create_directories(rater + "/sub-01");
  fs::create_directories(dir + "elsewhere");
  WriteText(rater + "/sub-01/head_msp.txt", "1\n");
  WriteText(rater + "/sub-01/head_msp.json", "{}");
  WriteText(rater + "/notes.txt", "");
  fs::create_symlink("sub-01/head_msp.txt", rater + "/within_msp.txt");
  fs::create_symlink("../outside_msp.txt", rater + "/out_msp.txt");
  fs::create_symlink("../elsewhere", rater + "/sub-02");
  ASSERT_EQ(mkfifo((rater + "/pipe_msp.txt").c_str(), 0600), 0);

  FolderPointFiles found;
  ASSERT_TRUE(FindPointFiles(rater, &found).ok());
  // A link to a file inside the folder is listed under the link's own path.
  EXPECT_EQ(found.relative, (std::vector<std::string>{"sub-01/head_msp.txt", "within_msp.txt"}));
  std::vector<std::string> skipped;
  for (const ReadStatus& status : found.skipped) skipped.push_back(status.message);
  // Sorted so the check holds whatever order the walk visits them in.
  std::sort(skipped.begin(), skipped.end());
  EXPECT_EQ(skipped, (std::vector<std::string>{
                         rater + "/out_msp.txt: a symbolic link not leading to a file within " +
                             rater + "; not read",
                         rater + "/pipe_msp.txt: not a regular file; not read",
                         rater + "/sub-02: a symbolic link to a folder; not entered"}));

  // A folder that cannot be opened gives the point file refusal with the system's reason.
  const ReadStatus missing = FindPointFiles(dir + "missing", &found);
  EXPECT_EQ(missing.exit_status, kMspPointFileRefused);
  EXPECT_EQ(missing.message, dir + "missing: cannot be read (No such file or directory)");
}

TEST(FindStudyVolume, TheRulesEndingsUnderTheRootAndNoGuessBetweenTwo) {
  const std::string dir = TestFolder();
  fs::create_directories(dir + "study/derivatives/dorvane-A");
  fs::create_directories(dir + "study/sub-01");
  // The study root is the folder above derivatives; a folder outside any derivatives gives an
  // empty root.
  EXPECT_EQ(StudyRootOf(dir + "study/derivatives/dorvane-A/"), dir + "study");
  EXPECT_EQ(StudyRootOf(dir + "study/sub-01"), "");

  WriteText(dir + "study/sub-01/head.nii.gz", "");
  // A root that does not exist is passed over and the next is searched.
  const StudyVolume one = FindStudyVolume({dir + "none", dir + "study"}, "sub-01/head_msp.txt");
  EXPECT_EQ(one.path, dir + "study/sub-01/head.nii.gz");
  WriteText(dir + "study/sub-01/head.scn", "");
  const StudyVolume two = FindStudyVolume({dir + "study"}, "sub-01/head_msp.txt");
  // With both a .nii.gz and a .scn beside the point file no path is chosen; the problem lists
  // both.
  EXPECT_EQ(two.path, "");
  EXPECT_EQ(two.problem, "several volumes have this point file: " + dir +
                             "study/sub-01/head.nii.gz " + dir + "study/sub-01/head.scn");

  // A DICOM series' folder has its point file beside it; a folder of other files is no volume.
  fs::create_directories(dir + "study/sub-02/series");
  EXPECT_EQ(FindStudyVolume({dir + "study"}, "sub-02/series_msp.txt").path, "");
  // A DICOM file has a 128-byte preamble then DICM, so only once such a file lies inside does the
  // folder count as a volume.
  WriteText(dir + "study/sub-02/series/slice1", std::string(128, '\0') + "DICM");
  EXPECT_EQ(FindStudyVolume({dir + "study"}, "sub-02/series_msp.txt").path,
            dir + "study/sub-02/series");
}

}  // namespace
