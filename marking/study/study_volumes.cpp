/*
 * Lists the volumes below a study folder that the kind table recognises. IsBidsTree decides
 * whether the tree is BIDS by one look at its top level. ListStudyVolumes walks the folder
 * recursively, skips hidden entries and "derivatives" folders, and asks VolumeKindOf about each
 * path. In a BIDS tree it puts *_T1w images in a group ahead of the rest, and each group is sorted
 * by relative path.
 */
#include "marking/study/study_volumes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "import/volume_kind.h"

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& s, const std::string& ending) {
  return s.size() >= ending.size() &&
         s.compare(s.size() - ending.size(), ending.size(), ending) == 0;
}

// A *_T1w image: the name without its kind's ending ends with "_T1w". The kind table matches
// endings ignoring case; the BIDS suffix is matched as written.
bool IsT1wImage(const std::string& name, VolumeKind kind) {
  // Endings are compared on a lowercased copy, but "_T1w" is checked on the original name. If the
  // kind's endings include ".nii.gz", "sub-01_T1w.NII.GZ" matches, while "sub-01_t1w.nii.gz" does
  // not.
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const std::string& ending : VolumeKindEndings(kind)) {
    if (EndsWith(lower, ending) && EndsWith(name.substr(0, name.size() - ending.size()), "_T1w"))
      return true;
  }
  return false;
}

bool ByRelativePath(const ListedVolume& a, const ListedVolume& b) {
  return a.relative < b.relative;
}

}  // namespace

bool IsBidsTree(const std::string& root) {
  std::error_code error;
  if (fs::is_regular_file(fs::path(root) / "dataset_description.json", error)) return true;
  // increment(error) is used instead of ++, so an unreadable folder ends the scan without
  // throwing.
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // rfind with position 0 is a prefix test; a regular file named "sub-x" does not count.
    if (name.rfind("sub-", 0) == 0 && it->is_directory(error)) return true;
  }
  return false;
}

std::vector<ListedVolume> ListStudyVolumes(const std::string& root) {
  const bool bids = IsBidsTree(root);
  std::vector<ListedVolume> t1w;
  std::vector<ListedVolume> others;
  const fs::path base(root);
  std::error_code error;
  fs::recursive_directory_iterator it(base, fs::directory_options::skip_permission_denied, error);
  // An error stops the walk, and the volumes found so far are still returned.
  for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    std::error_code type_error;
    // A symbolic link is not taken as a folder here, so recursion is never disabled on its
    // account.
    const bool folder = it->is_directory(type_error) && !it->is_symlink(type_error);
    if (name.empty() || name[0] == '.' || (folder && name == "derivatives")) {
      if (folder) it.disable_recursion_pending();
      continue;
    }
    const VolumeKind kind = VolumeKindOf(path.string());
    if (kind == VolumeKind::kUnknown) continue;
    // The recognised folder, such as a DICOM series, is listed once and its files are never
    // visited.
    if (folder) it.disable_recursion_pending();  // one series, not its files
    ListedVolume volume{path.string(), path.lexically_relative(base).string()};
    (bids && IsT1wImage(name, kind) ? t1w : others).push_back(std::move(volume));
  }
  std::sort(t1w.begin(), t1w.end(), ByRelativePath);
  std::sort(others.begin(), others.end(), ByRelativePath);
  // The T1w group comes first, so the combined list keeps that order.
  t1w.insert(t1w.end(), others.begin(), others.end());
  return t1w;
}
