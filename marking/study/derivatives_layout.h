#pragma once
// Where a study's marks go: each rater's own folder in the derivatives layout, the volume's path
// relative to the study kept below it, and the sidecar beside each point file. The window, the
// study list and dorvane-msp propose all ask here.
#include <string>

// A study as opened: its folder (absolute), the rater, and the folder given with --out (empty:
// the study's own derivatives folder).
struct StudyPlace {
  std::string root;
  std::string rater;
  std::string out_dir;
};

// The rater's folder: ROOT/derivatives/dorvane-RATER, or OUT/dorvane-RATER with an output folder,
// so that raters stay apart there too. The rater must have passed RaterIdProblem.
std::string RaterFolder(const StudyPlace& place);

// The point file of a volume at `relative` (a path below some root, without ".." parts) under
// `folder`: PointFileName of FOLDER/RELATIVE, so sub-01/anat/sub-01_T1w.nii.gz gives
// FOLDER/sub-01/anat/sub-01_T1w_msp.txt.
std::string PointFileUnder(const std::string& folder, const std::string& relative);

// The point file of the study's volume at `volume` (a path below the study's root): its name
// beside the volume (VolumePointFileName) kept below the rater's folder, or "" when that name does
// not lie below the root.
std::string StudyPointFile(const StudyPlace& place, const std::string& volume);

// The path of `path` relative to `root`, lexically ("." and ".." resolved by name), into
// *relative; false when it does not lie below root.
bool RelativeBelow(const std::string& root, const std::string& path, std::string* relative);

// The sidecar beside a point file: its name with ".txt" replaced by ".json"
// (sub-01_T1w_msp.txt -> sub-01_T1w_msp.json).
std::string SidecarOf(const std::string& point_file);

// The dataset description of a rater's folder.
std::string DatasetDescriptionOf(const std::string& rater_folder);

// "" when marks can be written into `rater_folder`: a trial file is made and removed in it, or,
// while it does not exist, in the nearest folder on its way that does (nothing is created, so
// the folder appears with the first save). Else "Cannot write the marks to FOLDER: reason".
std::string RaterFolderProblem(const std::string& rater_folder);

// Creates the folders of `path` that do not exist yet. Returns "" on success, else
// "cannot create FOLDER: reason".
std::string CreateParentFolders(const std::string& path);
