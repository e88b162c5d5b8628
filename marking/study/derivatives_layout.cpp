#include "marking/study/derivatives_layout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "marking/open/volume_point_file.h"
#include "marking/points/point_file.h"

namespace fs = std::filesystem;

std::string RaterFolder(const StudyPlace& place) {
  const fs::path base =
      place.out_dir.empty() ? fs::path(place.root) / "derivatives" : fs::path(place.out_dir);
  return (base / ("dorvane-" + place.rater)).string();
}

std::string PointFileUnder(const std::string& folder, const std::string& relative) {
  return PointFileName((fs::path(folder) / relative).string());
}

bool RelativeBelow(const std::string& root, const std::string& path, std::string* relative) {
  const fs::path below =
      fs::path(path).lexically_normal().lexically_relative(fs::path(root).lexically_normal());
  if (below.empty() || below.is_absolute() || *below.begin() == ".." || below == ".") return false;
  *relative = below.string();
  return true;
}

std::string StudyPointFile(const StudyPlace& place, const std::string& volume) {
  // Named as beside the volume (a series folder's point file lies beside the folder), then moved
  // below the rater's folder.
  std::string relative;
  if (!RelativeBelow(place.root, VolumePointFileName(volume), &relative)) return "";
  return (fs::path(RaterFolder(place)) / relative).string();
}

std::string SidecarOf(const std::string& point_file) {
  const std::string text_ending = ".txt";
  if (point_file.size() >= text_ending.size() &&
      point_file.compare(point_file.size() - text_ending.size(), text_ending.size(), text_ending) ==
          0)
    return point_file.substr(0, point_file.size() - text_ending.size()) + ".json";
  return point_file + ".json";
}

std::string DatasetDescriptionOf(const std::string& rater_folder) {
  return (fs::path(rater_folder) / "dataset_description.json").string();
}

std::string RaterFolderProblem(const std::string& rater_folder) {
  const std::string failure = "Cannot write the marks to " + rater_folder + ": ";
  // The folders still missing are made by the first save, so that a study only looked at leaves
  // none behind: the check is made in the nearest folder that exists on the way.
  fs::path existing = rater_folder;
  std::error_code error;
  while (!fs::exists(existing, error)) {
    if (error) return failure + error.message();
    existing = existing.has_relative_path() ? existing.parent_path() : fs::path(".");
    if (existing.empty()) existing = ".";
  }
  if (!fs::is_directory(existing, error)) return failure + std::strerror(ENOTDIR);
  // Permission bits alone do not say it (root ignores them, a read-only mount does not show in
  // them): only a file really made there does.
  std::string trial = (existing / ".dorvane-write-check-XXXXXX").string();
  std::vector<char> name(trial.begin(), trial.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return failure + std::strerror(errno);
  close(fd);
  unlink(name.data());
  return "";
}

std::string CreateParentFolders(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) return "";
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return "cannot create " + folder.string() + ": " + error.message();
  return "";
}
