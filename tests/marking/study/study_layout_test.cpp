// A study on disk: which volumes are listed and in which order, where each rater's marks go, what
// a save leaves there, the state each rater sees, a volume changed since it was marked, a study
// that must stay untouched (--out) and a derivatives folder that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "marking/files/safe_file_write.h"
#include "marking/study/derivatives_layout.h"
#include "marking/study/dorvane_version.h"
#include "marking/study/rater_id.h"
#include "marking/study/study_json.h"
#include "marking/study/study_marks.h"
#include "marking/study/study_session.h"
#include "marking/study/study_volumes.h"

namespace fs = std::filesystem;

namespace {

// Where `place`'s rater keeps the marks of the study's volume at `volume`, as the list names it.
std::string StudyPointFile(const StudyPlace& place, const std::string& volume) {
  return PlaceOfMarks(VolumeReferenceOfPath(volume, SeriesLookup::kByName), MarksInStudy(place))
      .point_file;
}

class StudyFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = (fs::path(testing::TempDir()) /
            ("study_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name())))
               .string();
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // A file of a few bytes: the list goes by names and never reads voxels.
  void Touch(const std::string& relative, const std::string& bytes = "not voxels") {
    const fs::path path = fs::path(root) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::vector<std::string> Listed() const {
    std::vector<std::string> relative;
    for (const ListedVolume& v : ListStudyVolumes(root)) {
      EXPECT_EQ(v.path, (fs::path(root) / v.relative).string());
      relative.push_back(v.relative);
    }
    return relative;
  }

  // Every file and folder below the study, for checking that nothing was written there.
  std::set<std::string> Tree() const {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root))
      entries.insert(entry.path().string());
    return entries;
  }

  // A save as the window makes it: point file, then sidecar and dataset description.
  void Save(const StudyPlace& place, const std::string& relative, bool proposal = false) {
    const std::string volume = (fs::path(root) / relative).string();
    const std::string point_file = StudyPointFile(place, volume);
    ASSERT_FALSE(point_file.empty());
    ASSERT_EQ(RaterFolderProblem(RaterFolder(place)), "");
    fs::create_directories(fs::path(point_file).parent_path());
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(point_file, "1\n0 1 2 \t 3 1 2\n", &error)) << error;
    SliceLine line{};
    line.slice = 1;
    const int size[3] = {4, 5, 6};
    MarkingSidecar sidecar;
    ASSERT_TRUE(
        DescribeMarking(volume, &line, 1, 1, 1, size, place.rater, proposal, &sidecar, &error))
        << error;
    ASSERT_TRUE(WriteStudyRecords(RaterFolder(place), point_file, sidecar, &error)) << error;
  }

  VolumeMarks MarksOf(const StudyPlace& place, const std::string& relative) const {
    return MarksAt(StudyPointFile(place, (fs::path(root) / relative).string()));
  }

  std::string root;
};

TEST_F(StudyFolderTest, BidsTreeListsT1wImagesFirstEachGroupByPath) {
  Touch("dataset_description.json", "{}");
  Touch("sub-02/anat/sub-02_T1w.nii.gz");
  Touch("sub-01/anat/sub-01_T1w.nii");
  Touch("sub-01/anat/sub-01_T2w.nii.gz");
  Touch("sub-01/anat/sub-01_T1w.json", "{}");
  Touch("sub-01/func/sub-01_task-rest_bold.nii.gz");
  Touch("derivatives/dorvane-a/sub-01/anat/sub-01_T1w.nii.gz");
  Touch(".hidden/sub-09_T1w.nii.gz");
  Touch("sub-03/.git/x_T1w.nii");
  Touch("sub-03/anat/sub-03_t1w.nii.gz");  // the suffix is matched as written
  EXPECT_EQ(Listed(),
            (std::vector<std::string>{"sub-01/anat/sub-01_T1w.nii", "sub-02/anat/sub-02_T1w.nii.gz",
                                      "sub-01/anat/sub-01_T2w.nii.gz",
                                      "sub-01/func/sub-01_task-rest_bold.nii.gz",
                                      "sub-03/anat/sub-03_t1w.nii.gz"}));
}

TEST_F(StudyFolderTest, FlatFolderListsEveryReadableVolumeByPath) {
  Touch("b/head_T1w.scn");
  Touch("a.nii");
  Touch("notes.txt");
  Touch("c.hdr", std::string(348, '\0'));
  Touch("c.img");
  Touch("derivatives/z.nii");
  EXPECT_FALSE(IsBidsTree(root));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a.nii", "b/head_T1w.scn", "c.hdr"}));

  // A folder of DICOM files is one volume, its point file beside the folder.
  const std::string dicom_file = std::string(128, '\0') + "DICM";
  Touch("exam/IM0001", dicom_file);
  Touch("exam/IM0002", dicom_file);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a.nii", "b/head_T1w.scn", "c.hdr", "exam"}));
  EXPECT_EQ(StudyPointFile(StudyPlace{root, "alice", ""}, root + "/exam"),
            root + "/derivatives/dorvane-alice/exam_msp.txt");
}

TEST_F(StudyFolderTest, PointFilesGoBelowTheRaterFolderKeepingTheRelativePath) {
  const StudyPlace in_study{root, "alice", ""};
  const StudyPlace elsewhere{root, "alice", "/marks"};
  const std::string volume = root + "/sub-01/anat/sub-01_T1w.nii.gz";
  EXPECT_EQ(StudyPointFile(in_study, volume),
            root + "/derivatives/dorvane-alice/sub-01/anat/sub-01_T1w_msp.txt");
  EXPECT_EQ(StudyPointFile(elsewhere, volume),
            "/marks/dorvane-alice/sub-01/anat/sub-01_T1w_msp.txt");
  EXPECT_EQ(StudyPointFile(in_study, root + "/x/../head.scn"),
            root + "/derivatives/dorvane-alice/head_msp.txt");
  // Nothing outside the study has a place there.
  EXPECT_EQ(StudyPointFile(in_study, root + "/../other/head.nii"), "");
  EXPECT_EQ(StudyPointFile(in_study, "/elsewhere/head.nii"), "");
  EXPECT_EQ(StudyPointFile(in_study, root), "");
}

TEST(RaterIdTest, OnlyLettersDigitsAndDashes) {
  for (const char* good : {"alice", "R2", "rater-01", "-"}) EXPECT_EQ(RaterIdProblem(good), "");
  EXPECT_EQ(RaterIdProblem(""), "The rater id is empty.");
  for (const char* bad : {"../x", "a/b", "a b", "a_b", "a.b", "ünal", "a\\b", "x\n"}) {
    EXPECT_EQ(RaterIdProblem(bad),
              std::string("The rater id \"") + bad + "\" may hold only letters, digits and '-'.");
  }
}

TEST_F(StudyFolderTest, EachRaterSeesOnlyTheirOwnMarks) {
  Touch("sub-01/anat/sub-01_T1w.nii.gz");
  Touch("sub-02/anat/sub-02_T1w.nii.gz");
  Touch("sub-03/anat/sub-03_T1w.nii.gz");
  const StudyPlace alice{root, "alice", ""};
  const StudyPlace bob{root, "bob", ""};
  Save(alice, "sub-01/anat/sub-01_T1w.nii.gz");
  Save(alice, "sub-02/anat/sub-02_T1w.nii.gz", /*proposal=*/true);
  Save(bob, "sub-03/anat/sub-03_T1w.nii.gz");

  std::vector<VolumeMarks> seen_by_alice;
  for (const ListedVolume& v : ListStudyVolumes(root))
    seen_by_alice.push_back(MarksAt(StudyPointFile(alice, v.path)));
  ASSERT_EQ(seen_by_alice.size(), 3u) << "the derivatives are not listed as volumes";
  EXPECT_EQ(seen_by_alice[0].state, StudyMarkState::kMarked);
  EXPECT_EQ(MarksText(seen_by_alice[0]), "marked " + UtcNow().substr(0, 10));
  EXPECT_EQ(MarksText(seen_by_alice[1]), "proposal only");
  EXPECT_EQ(MarksText(seen_by_alice[2]), "not marked");
  EXPECT_EQ(MarkedCountText(seen_by_alice), "1 of 3 marked");
  EXPECT_EQ(NextUnmarked(seen_by_alice, -1), 1) << "a proposal still needs marking";
  EXPECT_EQ(NextUnmarked(seen_by_alice, 1), 2);
  EXPECT_EQ(NextUnmarked(seen_by_alice, 2), 1) << "wraps round";
  EXPECT_EQ(MarksText(MarksOf(bob, "sub-01/anat/sub-01_T1w.nii.gz")), "not marked");
  EXPECT_EQ(MarksOf(bob, "sub-03/anat/sub-03_T1w.nii.gz").state, StudyMarkState::kMarked);

  // The first save made the rater folder a BIDS derivative dataset.
  std::ifstream in(root + "/derivatives/dorvane-alice/dataset_description.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  StudyJson description;
  std::string error;
  ASSERT_TRUE(ParseStudyJson(text, &description, &error)) << error;
  EXPECT_EQ(description.value("DatasetType", ""), "derivative");
  EXPECT_FALSE(description.value("BIDSVersion", "").empty());
  const StudyJson& generated_by = description.at("GeneratedBy").at(0);
  EXPECT_EQ(generated_by.value("Name", ""), "Dorvane");
  EXPECT_FALSE(generated_by.value("Version", "").empty());

  // A point file some other tool left there, without a sidecar, counts as marked.
  fs::remove(root + "/derivatives/dorvane-bob/sub-03/anat/sub-03_T1w_msp.json");
  EXPECT_EQ(MarksOf(bob, "sub-03/anat/sub-03_T1w.nii.gz").state, StudyMarkState::kMarked);
}

TEST_F(StudyFolderTest, AVolumeChangedSinceItWasMarkedIsNoticed) {
  Touch("head.nii", "the volume as marked");
  const StudyPlace alice{root, "alice", ""};
  Save(alice, "head.nii");
  const std::string point_file = StudyPointFile(alice, root + "/head.nii");
  EXPECT_EQ(VolumeChangeSinceMarked(point_file, root + "/head.nii"), "");
  Touch("head.nii", "the volume as marked, then changed");
  EXPECT_EQ(VolumeChangeSinceMarked(point_file, root + "/head.nii"),
            "This volume has changed since it was marked on " + UtcNow().substr(0, 10) + ":\n" +
                root +
                "/head.nii\nis no longer the file the marks were made on (its SHA-256 "
                "differs).");
}

TEST_F(StudyFolderTest, WithAnOutputFolderNothingIsWrittenUnderTheStudy) {
  Touch("sub-01/anat/sub-01_T1w.nii.gz");
  const std::set<std::string> before = Tree();
  const std::string out = root + "_out";
  fs::remove_all(out);
  const StudyPlace place{root, "alice", out};
  Save(place, "sub-01/anat/sub-01_T1w.nii.gz");
  EXPECT_EQ(Tree(), before);
  EXPECT_TRUE(fs::is_regular_file(out + "/dorvane-alice/sub-01/anat/sub-01_T1w_msp.txt"));
  EXPECT_TRUE(fs::is_regular_file(out + "/dorvane-alice/sub-01/anat/sub-01_T1w_msp.json"));
  EXPECT_TRUE(fs::is_regular_file(out + "/dorvane-alice/dataset_description.json"));
  fs::remove_all(out);
}

// The files a save leaves, byte for byte: other tools read them, and a rater's folder must not
// change its form between versions.
TEST_F(StudyFolderTest, ASaveWritesTheRecordsInTheirExactForm) {
  Touch("sub-01/anat/sub-01_T1w.nii", "the marked volume's bytes");
  const StudyPlace alice{root, "alice", ""};
  const std::string point_file = StudyPointFile(alice, root + "/sub-01/anat/sub-01_T1w.nii");
  fs::create_directories(fs::path(point_file).parent_path());
  SliceLine lines[3] = {};
  lines[0].slice = 64;
  lines[1].slice = 77;
  lines[2].slice = 90;
  const int size[3] = {256, 124, 256};
  MarkingSidecar sidecar;
  std::string error;
  ASSERT_TRUE(DescribeMarking(root + "/sub-01/anat/sub-01_T1w.nii", lines, 3, 64, 103, size,
                              "alice", false, &sidecar, &error))
      << error;
  sidecar.saved_at = "2026-12-17T16:37:42Z";
  ASSERT_TRUE(WriteStudyRecords(RaterFolder(alice), point_file, sidecar, &error)) << error;
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(read(SidecarOf(point_file)),
            std::string("{\n"
                        "  \"Rater\": \"alice\",\n"
                        "  \"SavedAt\": \"2026-12-17T16:37:42Z\",\n"
                        "  \"DorvaneVersion\": \"") +
                DorvaneVersion() +
                "\",\n"
                "  \"Slices\": [64, 77, 90],\n"
                "  \"Rows\": [64, 103],\n"
                "  \"VolumeSize\": [256, 124, 256],\n"
                "  \"VolumeSHA256\": "
                "\"474dfe8b578b641a8f55d8f89445aa9d31a200ff892296632e5309280affbb68\",\n"
                "  \"Proposal\": false\n"
                "}\n");
  EXPECT_EQ(read(DatasetDescriptionOf(RaterFolder(alice))),
            std::string("{\n"
                        "  \"Name\": \"Mid-sagittal plane marks of rater alice\",\n"
                        "  \"BIDSVersion\": \"1.8.0\",\n"
                        "  \"DatasetType\": \"derivative\",\n"
                        "  \"GeneratedBy\": [\n"
                        "    {\n"
                        "      \"Name\": \"Dorvane\",\n"
                        "      \"Version\": \"") +
                DorvaneVersion() +
                "\"\n"
                "    }\n"
                "  ]\n"
                "}\n");
}

// A folder holding several series is listed once; a save of any of its series (a point file
// named after the series) shows it as marked, and the window's reference of the series opened
// finds the listed folder to refresh.
TEST_F(StudyFolderTest, AFolderOfSeveralSeriesShowsItsSeriesMarks) {
  const std::string dicom_file = std::string(128, '\0') + "DICM";
  Touch("sub-01/anat/exam/S3a", dicom_file);
  Touch("sub-01/anat/exam/S7a", dicom_file);
  Touch("sub-01/anat/head.nii");
  StudySession session;
  session.place = StudyPlace{root, "alice", ""};
  session.List();
  ASSERT_EQ(session.volumes.size(), 2u);
  ASSERT_EQ(session.volumes[0].relative, "sub-01/anat/exam");
  EXPECT_EQ(session.marks[0].state, StudyMarkState::kNotMarked);

  VolumeReference series7;
  series7.path = root + "/sub-01/anat/exam/S7a";
  series7.kind = VolumeKind::kDicom;
  series7.series_folder = root + "/sub-01/anat/exam";
  series7.series_number = "7";
  series7.series_in_folder = 2;
  const std::string point_file = session.PlaceOf(series7).point_file;
  EXPECT_EQ(point_file, root + "/derivatives/dorvane-alice/sub-01/anat/exam_s7_msp.txt");
  EXPECT_EQ(session.IndexOf(series7), 0);
  fs::create_directories(fs::path(point_file).parent_path());
  std::ofstream(point_file) << "1\n0 1 2 \t 3 1 2\n";
  session.RefreshMarks(session.IndexOf(series7));
  EXPECT_EQ(session.marks[0].state, StudyMarkState::kMarked);
  EXPECT_EQ(MarkedCountText(session.marks), "1 of 2 marked");
}

// The list follows the disk: marks written by anyone show at the next read, and only then does
// the read say something changed.
TEST_F(StudyFolderTest, StatesAreReadAgainFromDisk) {
  Touch("a.nii");
  Touch("b.nii");
  StudySession session;
  session.place = StudyPlace{root, "alice", ""};
  session.List();
  EXPECT_FALSE(session.RefreshAllMarks());
  Save(session.place, "b.nii", /*proposal=*/true);
  EXPECT_TRUE(session.RefreshAllMarks());
  EXPECT_EQ(MarksText(session.marks[1]), "proposal only");
  EXPECT_EQ(NextUnmarked(session.marks, -1), 0);
  Save(session.place, "a.nii");
  EXPECT_TRUE(session.RefreshAllMarks());
  EXPECT_EQ(NextUnmarked(session.marks, -1), 1);
  EXPECT_FALSE(session.RefreshAllMarks());
}

// Runs as root too: a file standing where the derivatives folder must be stops root as well.
TEST_F(StudyFolderTest, ADerivativesFolderThatCannotBeMadeIsRefusedUpFront) {
  Touch("derivatives", "a file, not a folder");
  const StudyPlace place{root, "alice", ""};
  EXPECT_EQ(RaterFolderProblem(RaterFolder(place)),
            "Cannot write the marks to " + root + "/derivatives/dorvane-alice: Not a directory");
  // The check leaves nothing: neither the trial file nor the folders, made by the first save.
  const std::set<std::string> before = Tree();
  EXPECT_EQ(RaterFolderProblem(root + "/writable/dorvane-alice"), "");
  fs::create_directories(root + "/writable");
  EXPECT_EQ(RaterFolderProblem(root + "/writable/dorvane-alice"), "");
  fs::remove(root + "/writable");
  EXPECT_EQ(Tree(), before);
}

}  // namespace
