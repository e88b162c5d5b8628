/*
 * Finds point files under a rater's folder and names the rater from the folder's last component.
 * FindPointFiles walks the resolved folder with an explicit stack of relative paths, keeping
 * accepted files as generic relative strings and recording each declined entry as a
 * kMarkedFolderRefused status named by the folder as given.
 */
#include "msp/marked_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char kRaterPrefix[] = "dorvane-";
constexpr char kPointFileEnding[] = "_msp.txt";

bool IsPointFileName(const std::string& name) {
  const std::string ending = kPointFileEnding;
  // The name must be longer than the ending, so a file named only "_msp.txt" is not taken.
  return name.size() > ending.size() &&
         name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// Whether `path`, with every symbolic link resolved, lies within `folder` (already resolved).
bool LeadsWithin(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  const fs::path target = fs::canonical(path, error);
  if (error) return false;
  // A component-wise prefix test: "/a/bc" is not within "/a/b", though its string starts with it.
  const auto mismatch = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
  return mismatch.first == folder.end();
}

ReadStatus Skipped(const fs::path& path, const std::string& reason) {
  return ReadStatus::Failed(kMarkedFolderRefused, path.string() + ": " + reason);
}

}  // namespace

fs::path NamedFolder(const std::string& folder) {
  fs::path path = fs::path(folder).lexically_normal();
  // lexically_normal keeps a trailing separator as an empty last component, so "a/b/" stays "a/b/"
  // and its parent gives "a/b".
  if (path.filename().empty()) path = path.parent_path();  // a trailing slash
  // A last "." or ".." names no folder, so the path is resolved; if resolving fails the normal
  // form is kept.
  if (path.filename() == "." || path.filename() == "..") {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (!error) path = resolved;
  }
  return path;
}

std::string RaterName(const std::string& folder) {
  const std::string name = NamedFolder(folder).filename().string();
  const std::string prefix = kRaterPrefix;
  if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
    return name.substr(prefix.size());
  return name;
}

ReadStatus FindPointFiles(const std::string& folder, FolderPointFiles* found) {
  *found = FolderPointFiles{};
  std::error_code error;
  const fs::path root = fs::canonical(folder, error);
  // An existing path that is not a folder becomes not_a_directory, so one message covers both
  // cases.
  if (!error && !fs::is_directory(root, error) && !error)
    error = std::make_error_code(std::errc::not_a_directory);
  if (error) {
    return ReadStatus::Failed(kMarkedFolderRefused,
                              folder + ": cannot be read (" + error.message() + ")");
  }
  const fs::path given(folder);
  // The stack starts with the empty path, the root itself; popping from the back reads subfolders
  // in no sorted order.
  std::vector<fs::path> to_read{fs::path()};  // relative to the folder
  while (!to_read.empty()) {
    const fs::path relative = to_read.back();
    to_read.pop_back();
    fs::directory_iterator entries(root / relative, error);
    if (error) {
      // Only an unreadable root fails the whole call; an unreadable subfolder is skipped and the
      // walk goes on.
      if (relative.empty()) {
        return ReadStatus::Failed(kMarkedFolderRefused,
                                  folder + ": cannot be read (" + error.message() + ")");
      }
      found->skipped.push_back(
          Skipped(given / relative, "cannot be read (" + error.message() + ")"));
      error.clear();
      continue;
    }
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
      const fs::directory_entry& entry = *entries;
      const fs::path name = relative / entry.path().filename();
      std::error_code ignored;  // an entry whose type cannot be told is no folder or file
      const bool link = entry.is_symlink(ignored);
      const bool directory = entry.is_directory(ignored);
      // A linked folder is never entered, so a link cycle cannot make the walk loop.
      if (directory && !link) {
        to_read.push_back(name);
      } else if (directory) {
        found->skipped.push_back(Skipped(given / name, "a symbolic link to a folder; not entered"));
      } else if (!IsPointFileName(entry.path().filename().string())) {
        continue;
      } else if (link && !LeadsWithin(entry.path(), root)) {
        found->skipped.push_back(Skipped(
            given / name, "a symbolic link not leading to a file within " + folder + "; not read"));
      } else if (!entry.is_regular_file(ignored)) {
        found->skipped.push_back(Skipped(given / name, "not a regular file; not read"));
      } else {
        found->relative.push_back(name.generic_string());
      }
    }
    // An error while advancing ends this folder's listing; entries already taken are kept and the
    // folder is listed as skipped.
    if (error) {
      found->skipped.push_back(
          Skipped(given / relative, "cannot be read (" + error.message() + ")"));
      error.clear();
    }
  }
  // Sorted so the result does not depend on the directory's listing order.
  std::sort(found->relative.begin(), found->relative.end());
  return ReadStatus::Ok();
}
