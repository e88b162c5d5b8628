#include "msp/study_volume.h"

#include <filesystem>
#include <system_error>

#include "import/volume_kind.h"
#include "marking/points/point_file.h"
#include "msp/marked_folder.h"

namespace fs = std::filesystem;

std::string StudyRootOf(const std::string& folder) {
  const fs::path path = NamedFolder(folder);
  if (path.parent_path().filename() != "derivatives") return "";
  fs::path root = path.parent_path().parent_path();
  if (root.empty()) root = ".";
  std::error_code error;
  return fs::is_directory(root, error) ? root.string() : "";
}

StudyVolume FindStudyVolume(const std::vector<std::string>& roots, const std::string& relative) {
  StudyVolume found;
  for (const std::string& root : roots) {
    std::vector<std::string> there;
    for (const std::string& name : VolumeNamesOfPointFile(relative)) {
      const std::string path = root == "." ? name : (fs::path(root) / name).string();
      std::error_code error;
      const bool file = fs::is_regular_file(path, error);
      const bool series_folder = !file && fs::is_directory(path, error);
      const VolumeKind kind = file || series_folder ? VolumeKindOf(path) : VolumeKind::kUnknown;
      if ((file && kind != VolumeKind::kUnknown) || (series_folder && kind == VolumeKind::kDicom))
        there.push_back(path);
    }
    if (there.empty()) continue;
    if (there.size() == 1) {
      found.path = there.front();
    } else {
      found.problem = "several volumes have this point file:";
      for (const std::string& path : there) found.problem += " " + path;
    }
    return found;
  }
  return found;
}
