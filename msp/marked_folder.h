#pragma once
// A folder of point files, one per marked volume at the volume's path under the folder: a rater's
// folder in a study's derivatives, or the folder that propose --out wrote.
#include <filesystem>
#include <string>
#include <vector>

#include "imagecore/read_status.h"

// The status a folder, or a file in it, that cannot be read carries.
constexpr int kMarkedFolderRefused = 2;

// `folder` as a path whose last component names it: trailing slashes dropped, a last "." or
// ".." resolved.
std::filesystem::path NamedFolder(const std::string& folder);

// The rater a folder stands for: its last component, without the "dorvane-" prefix when it has
// one and more after it (study/derivatives/dorvane-A/ gives A, proposals gives proposals).
std::string RaterName(const std::string& folder);

struct FolderPointFiles {
  std::vector<std::string> relative;  // "sub-01/anat/sub-01_T1w_msp.txt", sorted
  std::vector<ReadStatus> skipped;    // entries not read, each with its reason
};

// Finds every point file (a name ending "_msp.txt") under `folder`, in its subfolders too, as
// paths relative to it; sidecars and other files are ignored. The folder is only read, and never
// outside it: subfolders that are symbolic links are not entered, and a point file that is a
// symbolic link is taken only when it leads to a file within the folder. Such subfolders and
// point files, point files that are not regular files and subfolders that cannot be read are
// listed in `skipped`. Returns kMarkedFolderRefused with "FOLDER: cannot be read (reason)" when
// the folder itself cannot be read; `found` is then empty.
ReadStatus FindPointFiles(const std::string& folder, FolderPointFiles* found);
