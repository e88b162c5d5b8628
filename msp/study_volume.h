#pragma once
// The volume a point file in a folder of point files belongs to: at the same path under the
// study's root, with any ending of a volume kind the command reads.
#include <string>
#include <vector>

// The study root of a rater folder X/derivatives/NAME: X when that folder exists, else "".
std::string StudyRootOf(const std::string& folder);

struct StudyVolume {
  std::string path;     // the volume found; empty when none is
  std::string problem;  // when several volumes would have this point file: which ones
};

// Looks in each of `roots` in turn for the volume of the point file at `relative` (a path as
// FindPointFiles gives it): root/NAME for each volume NAME of VolumesOfPointFile(relative) that is
// there: a regular file (perhaps through a symbolic link, as in annexed datasets) of a kind the
// command reads, a folder of one DICOM series, or a file of the series named in a folder of
// several. The first root holding any decides; two there (head.nii and head.nii.gz) leave `path`
// empty and say so in `problem`, since which of them was marked cannot be told.
StudyVolume FindStudyVolume(const std::vector<std::string>& roots, const std::string& relative);
