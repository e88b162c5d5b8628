/*
 * Turns a VolumeReference and a MarksRoot into the point file and sidecar paths, and reads that
 * naming back. BesideVolume gives the name next to the volume: a file's trimmed name, or a DICOM
 * folder's name with an optional series tag. PlaceOfMarks then keeps that name as it is, moves it
 * under an output folder, or moves its part below the study root under the rater's folder.
 * VolumesOfPointFile proposes candidate volumes from a point file name and keeps only those that
 * PlaceOfMarks maps back to exactly that name. SeriesPointFilesBeside is the only function here
 * that lists a folder.
 */
#include "marking/place/marks_place.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char kPointFileEnding[] = "_msp.txt";
constexpr char kSeriesMark[] = "_s";

bool EndsWith(const std::string& s, const std::string& ending) {
  return s.size() >= ending.size() &&
         s.compare(s.size() - ending.size(), ending.size(), ending) == 0;
}

// tail must be lower case, because only the path's characters are lowered: "nii.gz" matches
// "scan.NII.GZ", but an upper-case tail never matches.
bool EndsWithIgnoringCase(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  }
  return true;
}

// A volume file's point file beside it: the last four characters replaced (a gzipped name loses
// both endings), never more than the file's own name, so the file stays in the volume's folder.
std::string BesideVolumeFile(const std::string& path) {
  // The gzipped endings are tried first, since the four-character cut would turn "brain.nii.gz"
  // into "brain.ni_msp.txt"; here it gives "brain_msp.txt".
  for (const char* gzipped : {".nii.gz", ".hdr.gz", ".img.gz"}) {
    if (EndsWithIgnoringCase(path, gzipped))
      return path.substr(0, path.size() - std::strlen(gzipped)) + kPointFileEnding;
  }
  const size_t slash = path.rfind('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  // The cut is capped by the name's own length: "a/b.nii" gives "a/b_msp.txt", while "dir/ab"
  // loses only "ab" and gives "dir/_msp.txt".
  const size_t cut = std::min<size_t>(path.size() - name_start, 4);
  return path.substr(0, path.size() - cut) + kPointFileEnding;
}

bool IsSeriesTagCharacter(char ch) {
  return (ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == '.';
}

// Only digits, signs and dots reach the name: both tags are numbers by their type, but a damaged
// header must not put a slash into it.
std::string SeriesTag(const VolumeReference& volume) {
  std::string tag;
  // The Series Number is used when it is set, and the UID only when the number is empty; a number
  // " 3a" gives "3".
  for (char ch : volume.series_number.empty() ? volume.series_uid : volume.series_number)
    if (IsSeriesTagCharacter(ch)) tag.push_back(ch);
  return tag;
}

std::string BesideSeriesFolder(const VolumeReference& volume) {
  // Trailing slashes are trimmed so that "scans/t1/" and "scans/t1" give the same stem; the size
  // check keeps a lone "/".
  std::string stem =
      volume.series_folder.empty() ? DicomSeriesFolderOf(volume.path) : volume.series_folder;
  while (stem.size() > 1 && stem.back() == '/') stem.pop_back();
  // A count of 0 (not known) or 1 gives the plain name; 2 or more adds the mark and tag, so
  // "scans/t1" with number 3 gives "scans/t1_s3_msp.txt".
  if (volume.series_in_folder < 2) return stem + kPointFileEnding;
  return stem + kSeriesMark + SeriesTag(volume) + kPointFileEnding;
}

std::string BesideVolume(const VolumeReference& volume) {
  return volume.kind == VolumeKind::kDicom ? BesideSeriesFolder(volume)
                                           : BesideVolumeFile(volume.path);
}

// The part of a point file's name beside the volume that is kept below an output folder.
fs::path KeptBelowFolder(const std::string& beside) {
  const fs::path given(beside);
  const fs::path normal = given.lexically_normal();
  // "x/../sub/a_msp.txt" keeps "sub/a_msp.txt", while "/data/a_msp.txt" and "../a_msp.txt" both
  // keep only "a_msp.txt".
  if (given.is_absolute() || normal.empty() || *normal.begin() == "..") return given.filename();
  return normal;
}

// `path` relative to `root`, lexically; false when it does not lie below root.
bool RelativeBelow(const std::string& root, const std::string& path, fs::path* relative) {
  const fs::path below =
      fs::path(path).lexically_normal().lexically_relative(fs::path(root).lexically_normal());
  // Rejects a path equal to root ("."), a path outside it (leading ".."), and a path that cannot
  // be made relative (empty, as when one path is absolute and the other relative).
  if (below.empty() || below.is_absolute() || *below.begin() == ".." || below == ".") return false;
  *relative = below;
  return true;
}

bool IsSeriesTag(const std::string& tag) {
  return !tag.empty() && std::all_of(tag.begin(), tag.end(), IsSeriesTagCharacter);
}

}  // namespace

std::string RaterFolder(const StudyPlace& place) {
  const fs::path base =
      place.out_dir.empty() ? fs::path(place.root) / "derivatives" : fs::path(place.out_dir);
  // The rater's name is appended to a fixed prefix, so one base folder keeps each rater's marks
  // apart.
  return (base / ("dorvane-" + place.rater)).string();
}

std::string StudyRootOfRaterFolder(const fs::path& rater_folder) {
  // Only the direct parent is checked: "/st/derivatives/r" gives "/st", "derivatives/r" gives "."
  // and any other folder gives "".
  if (rater_folder.parent_path().filename() != "derivatives") return "";
  const fs::path root = rater_folder.parent_path().parent_path();
  return root.empty() ? "." : root.string();
}

MarksRoot MarksBesideVolume() {
  return MarksRoot{};
}

MarksRoot MarksUnderFolder(const std::string& out_dir) {
  if (out_dir.empty()) return MarksBesideVolume();
  // study_root stays empty, since only the study kind reads it.
  return MarksRoot{MarksRootKind::kOutputFolder, out_dir, ""};
}

MarksRoot MarksInStudy(const StudyPlace& place) {
  return MarksRoot{MarksRootKind::kStudy, RaterFolder(place), place.root};
}

MarksPlace PlaceOfMarks(const VolumeReference& volume, const MarksRoot& root) {
  // Every root keeps the name the point file has beside the volume.
  const std::string beside = BesideVolume(volume);
  MarksPlace place;
  switch (root.kind) {
    case MarksRootKind::kBesideVolume:
      place.point_file = beside;
      break;
    case MarksRootKind::kOutputFolder:
      place.point_file = (fs::path(root.folder) / KeptBelowFolder(beside)).string();
      break;
    case MarksRootKind::kStudy: {
      fs::path relative;
      // A volume outside the study root leaves point_file empty, and the sidecar with it.
      if (RelativeBelow(root.study_root, beside, &relative))
        place.point_file = (fs::path(root.folder) / relative).string();
      break;
    }
  }
  if (!place.point_file.empty()) place.sidecar = SidecarOf(place.point_file);
  return place;
}

std::string SidecarOf(const std::string& point_file) {
  const std::string text_ending = ".txt";
  // "a_msp.txt" gives "a_msp.json", while "a.dat" gives "a.dat.json".
  if (EndsWith(point_file, text_ending))
    return point_file.substr(0, point_file.size() - text_ending.size()) + ".json";
  return point_file + ".json";
}

std::vector<VolumeReference> VolumesOfPointFile(const std::string& point_file) {
  std::vector<VolumeReference> volumes;
  if (!EndsWith(point_file, kPointFileEnding)) return volumes;
  const std::string stem = point_file.substr(0, point_file.size() - std::strlen(kPointFileEnding));
  // Each candidate is checked against the forward rule, so the two directions cannot drift apart.
  const auto add_if_named = [&](const VolumeReference& volume) {
    // Candidates are checked against the beside-volume rule only, and a second candidate with the
    // same path and series number is dropped.
    if (PlaceOfMarks(volume, MarksBesideVolume()).point_file != point_file) return;
    for (const VolumeReference& known : volumes)
      if (known.path == volume.path && known.series_number == volume.series_number) return;
    volumes.push_back(volume);
  };
  // File kinds come first: each of their name endings is appended to the stem, and a candidate is
  // kept only if it maps back to this point file.
  for (const VolumeKind kind : {VolumeKind::kNifti, VolumeKind::kAnalyze, VolumeKind::kScn}) {
    for (const std::string& ending : VolumeKindEndings(kind)) {
      VolumeReference file;
      file.path = stem + ending;
      file.kind = kind;
      add_if_named(file);
    }
  }
  // A stem that is empty or ends in a slash cannot name a DICOM folder, so only the file
  // candidates are returned.
  if (stem.empty() || stem.back() == '/') return volumes;
  VolumeReference alone;
  alone.path = alone.series_folder = stem;
  alone.kind = VolumeKind::kDicom;
  alone.series_in_folder = 1;
  add_if_named(alone);
  const size_t mark = stem.rfind(kSeriesMark);
  // The last "_s" is taken, so "scans/t1_s3" gives folder "scans/t1" and tag "3"; a mark at the
  // stem's start or right after a slash would leave no folder name.
  if (mark == std::string::npos || mark == 0 || stem[mark - 1] == '/') return volumes;
  const std::string tag = stem.substr(mark + std::strlen(kSeriesMark));
  // A stem such as "scans/my_site" yields the tag "ite", which is not a tag, so it is taken as an
  // ordinary folder name.
  if (!IsSeriesTag(tag)) return volumes;
  VolumeReference one_of_several;
  one_of_several.path = one_of_several.series_folder = stem.substr(0, mark);
  one_of_several.kind = VolumeKind::kDicom;
  one_of_several.series_number = tag;
  one_of_several.series_in_folder = 2;  // several: the count itself is not in the name
  add_if_named(one_of_several);
  return volumes;
}

std::vector<std::string> SeriesPointFilesBeside(const std::string& single_point_file) {
  std::vector<std::string> found;
  if (!EndsWith(single_point_file, kPointFileEnding)) return found;
  const fs::path single(single_point_file);
  const std::string name = single.filename().string();
  const std::string prefix = name.substr(0, name.size() - std::strlen(kPointFileEnding)) +
                             kSeriesMark;
  const fs::path folder = single.parent_path();
  std::error_code error;
  // A listing error ends the loop without a message, so a missing folder gives an empty list; an
  // empty parent means the current folder.
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end;
       !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    // The entry must be longer than the prefix plus the ending, so that the tag has at least one
    // character; it must also start with the prefix and end with the ending.
    if (entry.size() <= prefix.size() + std::strlen(kPointFileEnding) ||
        entry.compare(0, prefix.size(), prefix) != 0 || !EndsWith(entry, kPointFileEnding))
      continue;
    const std::string tag = entry.substr(
        prefix.size(), entry.size() - prefix.size() - std::strlen(kPointFileEnding));
    if (IsSeriesTag(tag)) found.push_back((folder / entry).string());
  }
  // Sorting is by characters, so "_s10" comes before "_s2".
  std::sort(found.begin(), found.end());
  return found;
}
