#include "marking/place/marks_place.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

VolumeReference File(const std::string& path, VolumeKind kind) {
  VolumeReference v;
  v.path = path;
  v.kind = kind;
  return v;
}

// A DICOM series opened through `path`, of a folder holding `in_folder` image series.
VolumeReference Series(const std::string& path, const std::string& folder,
                       const std::string& number, int in_folder) {
  VolumeReference v = File(path, VolumeKind::kDicom);
  v.series_folder = folder;
  v.series_number = number;
  v.series_uid = "1.2.840.99";
  v.series_in_folder = in_folder;
  return v;
}

// Every volume kind, given by its path below a study's root, with the point file's name there.
struct KindCase {
  const char* kind;
  VolumeReference (*make)(const std::string& root);  // the volume below `root` ("" or "/study/")
  const char* point_file;                            // below the root
};

const KindCase kKinds[] = {
    {"SCN", [](const std::string& r) { return File(r + "sub-01/anat/head.scn", VolumeKind::kScn); },
     "sub-01/anat/head_msp.txt"},
    {"Analyze",
     [](const std::string& r) { return File(r + "sub-01/anat/head.hdr", VolumeKind::kAnalyze); },
     "sub-01/anat/head_msp.txt"},
    {"NIfTI file",
     [](const std::string& r) { return File(r + "sub-01/anat/sub-01_T1w.nii", VolumeKind::kNifti); },
     "sub-01/anat/sub-01_T1w_msp.txt"},
    {"NIfTI pair",
     [](const std::string& r) { return File(r + "sub-01/anat/pair.hdr", VolumeKind::kNifti); },
     "sub-01/anat/pair_msp.txt"},
    {"gzipped NIfTI",
     [](const std::string& r) {
       return File(r + "sub-01/anat/sub-01_T1w.nii.gz", VolumeKind::kNifti);
     },
     "sub-01/anat/sub-01_T1w_msp.txt"},
    {"gzipped NIfTI pair",
     [](const std::string& r) { return File(r + "sub-01/anat/pair.hdr.gz", VolumeKind::kNifti); },
     "sub-01/anat/pair_msp.txt"},
    {"DICOM folder",
     [](const std::string& r) {
       return Series(r + "sub-01/anat/axial_u16", r + "sub-01/anat/axial_u16", "3", 1);
     },
     "sub-01/anat/axial_u16_msp.txt"},
    {"DICOM folder, trailing slash",
     [](const std::string& r) {
       return Series(r + "sub-01/anat/axial_u16/", r + "sub-01/anat/axial_u16", "3", 1);
     },
     "sub-01/anat/axial_u16_msp.txt"},
    {"DICOM file of a series",
     [](const std::string& r) {
       return Series(r + "sub-01/anat/axial_u16/IM00001", r + "sub-01/anat/axial_u16", "3", 1);
     },
     "sub-01/anat/axial_u16_msp.txt"},
    {"DICOM file, folder of several series",
     [](const std::string& r) {
       return Series(r + "sub-01/anat/exam/S7a", r + "sub-01/anat/exam", "7", 2);
     },
     "sub-01/anat/exam_s7_msp.txt"},
    {"DICOM folder of several series, series not known",
     [](const std::string& r) {
       VolumeReference v = Series(r + "sub-01/anat/exam", r + "sub-01/anat/exam", "", 0);
       v.series_uid.clear();
       return v;
     },
     "sub-01/anat/exam_msp.txt"},
};

// Every root, with the folder the study-relative name lands below. The volume is given relative
// to the current folder, except in a study, where it is absolute below the study's root.
struct RootCase {
  const char* root;
  MarksRoot marks;
  const char* volume_root;
  const char* below;
};

const RootCase kRoots[] = {
    {"beside", MarksBesideVolume(), "", ""},
    {"--out relative", MarksUnderFolder("derivatives/dorvane-alice"), "",
     "derivatives/dorvane-alice/"},
    {"--out absolute", MarksUnderFolder("/data/proposals/"), "", "/data/proposals/"},
    {"--out with ..", MarksUnderFolder("../proposals"), "", "../proposals/"},
    {"study rater", MarksInStudy(StudyPlace{"/study", "alice", ""}), "/study/",
     "/study/derivatives/dorvane-alice/"},
    {"study rater under --out", MarksInStudy(StudyPlace{"/study", "bob", "/marks"}), "/study/",
     "/marks/dorvane-bob/"},
};

std::string WithSidecarEnding(const std::string& point_file) {
  return point_file.substr(0, point_file.size() - 4) + ".json";
}

// The place table: every volume kind under every root, point file and sidecar.
TEST(PlaceOfMarks, EveryVolumeKindUnderEveryRoot) {
  for (const KindCase& k : kKinds) {
    for (const RootCase& r : kRoots) {
      const VolumeReference volume = k.make(r.volume_root);
      const MarksPlace place = PlaceOfMarks(volume, r.marks);
      const std::string want = std::string(r.below) + k.point_file;
      EXPECT_EQ(place.point_file, want) << k.kind << " / " << r.root;
      EXPECT_EQ(place.sidecar, WithSidecarEnding(want)) << k.kind << " / " << r.root;
    }
  }
}

// Paths as users type them: under an output folder only a path that stays within the current
// folder keeps its folders; in a study a volume outside the root has no place.
TEST(PlaceOfMarks, GivenPathsKeepOrLoseTheirFolders) {
  struct Case {
    VolumeReference volume;
    MarksRoot root;
    const char* want;
  };
  const MarksRoot out = MarksUnderFolder("out");
  const MarksRoot study = MarksInStudy(StudyPlace{"/study", "alice", ""});
  const Case cases[] = {
      {File("a/b/v.nii.gz", VolumeKind::kNifti), MarksBesideVolume(), "a/b/v_msp.txt"},
      {File("./a/./b/v.scn", VolumeKind::kScn), out, "out/a/b/v_msp.txt"},
      {File("./v.scn", VolumeKind::kScn), MarksBesideVolume(), "./v_msp.txt"},
      {File("a/../v.hdr", VolumeKind::kAnalyze), out, "out/v_msp.txt"},
      {File("../x/v.scn", VolumeKind::kScn), out, "out/v_msp.txt"},
      {File("a/../../x/v.scn", VolumeKind::kScn), MarksUnderFolder("/abs/out/"),
       "/abs/out/v_msp.txt"},
      {File("/data/s/v.nii", VolumeKind::kNifti), out, "out/v_msp.txt"},
      {Series("../study/sub-01/anat/axial_u16", "../study/sub-01/anat/axial_u16", "3", 1), out,
       "out/axial_u16_msp.txt"},
      {Series("/data/exam/IM1", "/data/exam", "7", 1), out, "out/exam_msp.txt"},
      {File("/study/x/../head.scn", VolumeKind::kScn), study,
       "/study/derivatives/dorvane-alice/head_msp.txt"},
      {File("/study/../other/head.nii", VolumeKind::kNifti), study, ""},
      {File("/elsewhere/head.nii", VolumeKind::kNifti), study, ""},
      {Series("/study", "/study", "", 1), study, ""},
  };
  for (const Case& c : cases) {
    const MarksPlace place = PlaceOfMarks(c.volume, c.root);
    EXPECT_EQ(place.point_file, c.want) << c.volume.path;
    if (*c.want == '\0') {
      EXPECT_EQ(place.sidecar, "") << c.volume.path;
    }
  }
}

// The name beside a volume file: its last four characters replaced, a gzipped name's two
// endings, never more than the file's own name; a series' tag keeps only what a number holds.
TEST(PlaceOfMarks, NamesBesideTheVolume) {
  struct Case {
    VolumeReference volume;
    const char* want;
  };
  VolumeReference by_uid = Series("/data/exam/IM1", "/data/exam", "", 2);
  VolumeReference damaged = Series("/data/exam/IM1", "/data/exam", "../x/9", 3);
  const Case cases[] = {
      {File("/data/p01.hdr", VolumeKind::kAnalyze), "/data/p01_msp.txt"},
      {File("/data/HEAD.SCN", VolumeKind::kScn), "/data/HEAD_msp.txt"},
      {File("/data/resultscn", VolumeKind::kUnknown), "/data/resul_msp.txt"},
      {File("p01.scn", VolumeKind::kScn), "p01_msp.txt"},
      {File("/data/scn", VolumeKind::kScn), "/data/_msp.txt"},
      {File("/data/.scn", VolumeKind::kScn), "/data/_msp.txt"},
      {File("scn", VolumeKind::kScn), "_msp.txt"},
      {File("/data/HEAD.NII.GZ", VolumeKind::kNifti), "/data/HEAD_msp.txt"},
      {File("/data/x.nii.gz/head.nii.gz", VolumeKind::kNifti), "/data/x.nii.gz/head_msp.txt"},
      {by_uid, "/data/exam_s1.2.840.99_msp.txt"},
      {damaged, "/data/exam_s..9_msp.txt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceOfMarks(c.volume, MarksBesideVolume()).point_file, c.want) << c.volume.path;
  EXPECT_EQ(SidecarOf("/m/sub-01_T1w_msp.txt"), "/m/sub-01_T1w_msp.json");
  EXPECT_EQ(SidecarOf("/m/odd"), "/m/odd.json");
}

// Backwards: each kind's point file gives back a volume of that kind and path, the forward rule
// names the same file for every volume given back, and other names give none.
TEST(VolumesOfPointFile, GivesBackTheVolumesThatNameIt) {
  for (const KindCase& k : kKinds) {
    const VolumeReference volume = k.make("");
    const std::vector<VolumeReference> found = VolumesOfPointFile(k.point_file);
    bool matched = false;
    for (const VolumeReference& f : found) {
      EXPECT_EQ(PlaceOfMarks(f, MarksBesideVolume()).point_file, k.point_file) << f.path;
      const std::string folder = volume.series_folder;
      // A ".hdr" name is Analyze or a NIfTI pair by its bytes; the name alone gives one of them.
      if (volume.kind != VolumeKind::kDicom) {
        matched |= f.kind != VolumeKind::kDicom && f.path == volume.path;
      } else {
        matched |= f.kind == VolumeKind::kDicom && f.path == folder &&
                   (volume.series_in_folder < 2 || f.series_number == volume.series_number);
      }
    }
    EXPECT_TRUE(matched) << k.kind;
  }
  std::vector<std::string> names;
  for (const VolumeReference& f : VolumesOfPointFile("sub-01/head_msp.txt")) names.push_back(f.path);
  EXPECT_EQ(names, (std::vector<std::string>{"sub-01/head.nii", "sub-01/head.nii.gz",
                                             "sub-01/head.hdr", "sub-01/head.hdr.gz",
                                             "sub-01/head.scn", "sub-01/head"}));
  EXPECT_TRUE(VolumesOfPointFile("head_msp.json").empty());
  EXPECT_TRUE(VolumesOfPointFile("head.txt").empty());
  for (const VolumeReference& f : VolumesOfPointFile("sub-01/_s7_msp.txt"))
    EXPECT_NE(f.series_number, "7") << f.path;
}

TEST(StudyRootOfRaterFolder, IsTheFolderAboveDerivatives) {
  EXPECT_EQ(StudyRootOfRaterFolder("/data/study/derivatives/dorvane-A"), "/data/study");
  EXPECT_EQ(StudyRootOfRaterFolder("derivatives/dorvane-A"), ".");
  EXPECT_EQ(StudyRootOfRaterFolder("/data/study/sub-01"), "");
  EXPECT_EQ(RaterFolder(StudyPlace{"/s", "A", ""}), "/s/derivatives/dorvane-A");
  EXPECT_EQ(RaterFolder(StudyPlace{"/s", "A", "/o"}), "/o/dorvane-A");
}

TEST(SeriesPointFilesBeside, FindsEachSeriesOfTheFolder) {
  const std::string dir = std::string(testing::TempDir()) + "series_point_files/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "exam_s9_msp.txt.d");
  for (const char* name : {"exam_s7_msp.txt", "exam_s1.2.3_msp.txt", "exam_msp.txt",
                           "exam_sx_msp.txt", "exam_s7_msp.json", "other_s7_msp.txt"})
    std::ofstream(dir + name) << "1\n";
  EXPECT_EQ(SeriesPointFilesBeside(dir + "exam_msp.txt"),
            (std::vector<std::string>{dir + "exam_s1.2.3_msp.txt", dir + "exam_s7_msp.txt"}));
  EXPECT_TRUE(SeriesPointFilesBeside(dir + "none_msp.txt").empty());
}

}  // namespace
