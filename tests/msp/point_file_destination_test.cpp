/*
 * Checks where point files go and how their folders are made. FindDestinationClash gets volume
 * references looked up by name, plus a marks place under an output folder, and must report the
 * first pair of volumes whose point files land on the same path, and that path.
 * CreateParentFolders must make a file's missing parent folders, returning an empty message on
 * success; when a plain file stands where a folder is needed, the message must name that folder.
 */
#include "msp/point_file_destination.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "marking_files.h"

namespace {

TEST(PointFileDestination, VolumesSharingAPointFileAreFound) {
  struct Case {
    std::vector<std::string> volumes;
    const char* out;
    DestinationClash want;
  };
  // Relative paths keep their folders under the output folder, so a/v.scn and b/v.scn do not
  // clash, while /x/v.scn and /y/v.scn both become out/v_msp.txt. v.nii and v.nii.gz share a point
  // file, and so does a path given twice. With no output folder the point file sits beside the
  // volume, and the destination reported keeps the second volume's "./".
  const Case cases[] = {
      {{"a/v.scn", "b/v.scn", "a/w.scn"}, "out", {}},
      {{"/x/v.scn", "/y/v.scn"}, "out", {"/x/v.scn", "/y/v.scn", "out/v_msp.txt"}},
      {{"a/v.nii", "b/w.hdr", "a/v.nii.gz"}, "", {"a/v.nii", "a/v.nii.gz", "a/v_msp.txt"}},
      {{"v.scn", "./v.scn"}, "", {"v.scn", "./v.scn", "./v_msp.txt"}},
      {{"v.scn", "v.scn"}, "o", {"v.scn", "v.scn", "o/v_msp.txt"}},
  };
  for (const Case& c : cases) {
    std::vector<VolumeReference> volumes;
    for (const std::string& path : c.volumes)
      volumes.push_back(VolumeReferenceOfPath(path, SeriesLookup::kByName));
    const DestinationClash got = FindDestinationClash(volumes, MarksUnderFolder(c.out));
    EXPECT_EQ(got.first, c.want.first);
    EXPECT_EQ(got.second, c.want.second);
    EXPECT_EQ(got.destination, c.want.destination);
  }
}

TEST(PointFileDestination, FoldersAreCreatedAndABlockedOneSaysWhy) {
  const std::string folder = TestFolder();
  EXPECT_EQ(CreateParentFolders(folder + "out/sub-01/anat/v_msp.txt"), "");
  EXPECT_TRUE(std::filesystem::is_directory(folder + "out/sub-01/anat"));
  // A bare file name has no parent folder to make, and it still gives the empty message.
  EXPECT_EQ(CreateParentFolders("v_msp.txt"), "");

  WriteText(folder + "blocked", "a file, not a folder");
  const std::string problem = CreateParentFolders(folder + "blocked/anat/v_msp.txt");
  // rfind at position 0 checks only that the message starts with this text; the system's reason
  // after the colon is left free.
  EXPECT_EQ(problem.rfind("cannot create " + folder + "blocked/anat: ", 0), 0u) << problem;
}

}  // namespace
