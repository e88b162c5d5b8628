/*
 * Turns what lies in a rater's folder into the study list's mark states and texts, and writes the
 * records kept beside a saved marking. MarksAt reads one point file and its sidecar into a
 * VolumeMarks, and MarksText, MarkedCountText and NextUnmarked work on those. WriteStudyRecords
 * writes the folder's dataset description once and the sidecar on each save.
 * VolumeChangeSinceMarked compares the volume's hash now with the one the sidecar recorded.
 */
#include "marking/study/study_marks.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "marking/files/safe_file_write.h"
#include "marking/study/dorvane_version.h"
#include "marking/study/sha256.h"
#include "marking/study/study_json.h"

namespace {

// The BIDS version whose derivatives layout the rater folders follow.
constexpr char kBidsVersion[] = "1.8.0";

std::string FileDate(const std::string& path) {
  struct stat info {};
  // "" when the file cannot be stat'ed; otherwise the date of its modification time in UTC.
  if (stat(path.c_str(), &info) != 0) return "";
  std::tm utc{};
  gmtime_r(&info.st_mtime, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

}  // namespace

VolumeMarks MarksAt(const std::string& point_file) {
  VolumeMarks marks;
  std::error_code error;
  // With no point file, the default VolumeMarks is returned unchanged.
  if (!std::filesystem::is_regular_file(point_file, error)) return marks;
  MarkingSidecar sidecar;
  std::string unreadable;
  if (ReadSidecar(SidecarOf(point_file), &sidecar, &unreadable)) {
    marks.state = sidecar.proposal ? StudyMarkState::kProposalOnly : StudyMarkState::kMarked;
    marks.date = SavedDate(sidecar);
  } else {
    // A point file whose sidecar is missing or unreadable still counts as marked, dated by the
    // file's modification time.
    marks.state = StudyMarkState::kMarked;
    marks.date = FileDate(point_file);
  }
  return marks;
}

std::string MarksText(const VolumeMarks& marks) {
  switch (marks.state) {
    case StudyMarkState::kProposalOnly:
      return "proposal only";
    case StudyMarkState::kMarked:
      // An empty date, as when FileDate failed, gives just "marked".
      return marks.date.empty() ? "marked" : "marked " + marks.date;
    default:
      return "not marked";
  }
}

std::string MarkedCountText(const std::vector<VolumeMarks>& marks) {
  size_t marked = 0;
  // Only kMarked counts, so a proposal-only volume is not counted as marked.
  for (const VolumeMarks& m : marks) marked += m.state == StudyMarkState::kMarked;
  return std::to_string(marked) + " of " + std::to_string(marks.size()) + " marked";
}

int NextUnmarked(const std::vector<VolumeMarks>& marks, int after) {
  const int count = static_cast<int>(marks.size());
  for (int step = 1; step <= count; ++step) {
    // Starts just after `after` and wraps around; a negative `after` starts at 0. Example: with 5
    // volumes and after 3, it looks at 4, 0, 1, 2, 3. With no volumes the loop never runs, so
    // there is no modulo by zero and -1 results.
    const int i = ((after < 0 ? -1 : after) + step) % count;
    if (marks[i].state != StudyMarkState::kMarked) return i;
  }
  return -1;
}

std::string DatasetDescriptionText(const std::string& rater) {
  StudyJson generated_by = StudyJson::object();
  generated_by["Name"] = kDorvaneName;
  generated_by["Version"] = DorvaneVersion();
  StudyJson description = StudyJson::object();
  description["Name"] = "Mid-sagittal plane marks of rater " + rater;
  description["BIDSVersion"] = kBidsVersion;
  description["DatasetType"] = "derivative";
  description["GeneratedBy"] = StudyJson::array({generated_by});
  return FormatStudyJson(description);
}

bool WriteStudyRecords(const std::string& rater_folder, const std::string& point_file,
                       const MarkingSidecar& sidecar, std::string* error) {
  const std::string description = DatasetDescriptionOf(rater_folder);
  // The description is written only when none exists, so the first save's rater names it and later
  // saves leave it as it is.
  if (!IdentifyFile(description).exists &&
      !WriteFileReplacing(description, DatasetDescriptionText(sidecar.rater), error))
    return false;
  return WriteSidecar(point_file, sidecar, error);
}

std::string VolumeChangeSinceMarked(const std::string& point_file, const std::string& volume_path) {
  MarkingSidecar sidecar;
  std::string unreadable;
  // Without a readable sidecar there is no recorded hash, so no change is reported.
  if (!ReadSidecar(SidecarOf(point_file), &sidecar, &unreadable)) return "";
  std::string hash;
  std::string why;
  const std::string opening =
      "This volume has changed since it was marked on " + SavedDate(sidecar) + ":\n" + volume_path;
  // A volume that cannot be hashed again is reported as changed, with the reason.
  if (!Sha256OfVolume(volume_path, &hash, &why)) return opening + "\ncannot be read again: " + why;
  if (hash == sidecar.volume_sha256) return "";
  return opening + "\nis no longer the file the marks were made on (its SHA-256 differs).";
}
