#include "marking/study/derivatives_layout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>


namespace fs = std::filesystem;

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
