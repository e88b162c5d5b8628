// The sample study, written into a fresh folder by the same function the build uses: listed as a
// study, its truth read back on each volume through the runs the window marks it along, and the
// truth rater seeing every volume marked.
#include "samples/sample_study.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "marking/open/volume_for_marking.h"
#include "marking/points/point_file_resume.h"
#include "marking/study/study_session.h"

namespace {

TEST(SampleStudyTest, ListsItsFourPhantomsWhoseTruthResumesInTheWindowsRuns) {
  const std::string dir = (std::filesystem::path(testing::TempDir()) / "sample_study").string();
  std::filesystem::remove_all(dir);
  std::string error;
  ASSERT_TRUE(WriteSampleStudy(dir, &error)) << error;

  StudySession truth;
  truth.place = StudyPlace{dir, "truth", ""};
  truth.List();
  ASSERT_EQ(truth.volumes.size(), std::size(kSampleStudyVolumes));
  EXPECT_EQ(MarkedCountText(truth.marks), "4 of 4 marked");
  std::vector<int> sizes;
  for (size_t i = 0; i < truth.volumes.size(); ++i) {
    SCOPED_TRACE(kSampleStudyVolumes[i]);
    EXPECT_EQ(truth.volumes[i].relative, kSampleStudyVolumes[i]);
    OpenedVolume opened;
    const ReadStatus status = ReadVolumeForMarking(truth.volumes[i].path, nullptr, &opened);
    ASSERT_TRUE(status.ok()) << status.message;
    ASSERT_TRUE(opened.orientation_given) << "the header answers the orientation question";
    sizes.push_back(opened.volume->stored.size[0]);
    std::vector<SliceLine> lines;
    const ReadStatus resumed =
        ReadMarkingToResume(truth.PlaceOf(opened.reference).point_file, opened.header_axes,
                            opened.volume->stored, &lines);
    EXPECT_TRUE(resumed.ok()) << resumed.message;
  }
  EXPECT_EQ(sizes, (std::vector<int>{96, 80, 88, 72}));

  StudySession rater;
  rater.place = StudyPlace{dir, "alice", ""};
  rater.List();
  EXPECT_EQ(MarkedCountText(rater.marks), "0 of 4 marked");
  std::filesystem::remove_all(dir);
}

}  // namespace
