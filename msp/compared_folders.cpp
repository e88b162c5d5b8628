/*
 * Checks the folders given to agree and report for repeats, and works out the roots under which
 * their volumes are searched.
 */
#include "msp/compared_folders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "msp/marked_folder.h"
#include "msp/study_volume.h"

namespace fs = std::filesystem;

std::string FoldersOf(const std::vector<std::string>& given, std::vector<RaterFolder>* folders) {
  for (const std::string& path : given) {
    const RaterFolder folder{path, RaterName(path)};
    for (const RaterFolder& known : *folders) {
      std::error_code error;
      // With the error code a path that cannot be resolved does not throw; equivalent then yields
      // false and only the rater names are compared.
      if (fs::equivalent(known.path, path, error)) {
        return known.path + " and " + path + " are one folder";
      }
      if (known.rater == folder.rater) {
        return known.path + " and " + path + " both stand for rater " + folder.rater +
               "; give folders of different names";
      }
    }
    folders->push_back(folder);
  }
  return "";
}

std::vector<std::string> VolumeRoots(const MspCommand& command,
                                     const std::vector<RaterFolder>& folders) {
  // An explicit root replaces the derived ones; otherwise each folder's study root is added once,
  // in folder order, and a folder with no study root adds nothing.
  if (!command.volume_root.empty()) return {command.volume_root};
  std::vector<std::string> roots;
  for (const RaterFolder& folder : folders) {
    const std::string root = StudyRootOf(folder.path);
    if (!root.empty() && std::find(roots.begin(), roots.end(), root) == roots.end())
      roots.push_back(root);
  }
  return roots;
}
