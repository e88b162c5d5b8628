#include "marking/study/study_session.h"

#include <filesystem>

namespace {

int Rank(StudyMarkState state) {
  switch (state) {
    case StudyMarkState::kMarked:
      return 2;
    case StudyMarkState::kProposalOnly:
      return 1;
    default:
      return 0;
  }
}

// A listed folder of several DICOM series has no point file of its own: each series has one
// beside it, and the folder shows the most advanced state among them.
VolumeMarks MarksOfSeveralSeries(const std::string& single_point_file) {
  VolumeMarks best;
  for (const std::string& point_file : SeriesPointFilesBeside(single_point_file)) {
    const VolumeMarks marks = MarksAt(point_file);
    if (Rank(marks.state) > Rank(best.state) ||
        (marks.state == best.state && marks.date > best.date))
      best = marks;
  }
  return best;
}

std::string Normal(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

}  // namespace

void StudySession::List() {
  volumes = ListStudyVolumes(place.root);
  references.clear();
  for (const ListedVolume& v : volumes)
    references.push_back(VolumeReferenceOfPath(v.path, SeriesLookup::kByName));
  marks.assign(volumes.size(), VolumeMarks{});
  seen_point_files_.assign(volumes.size(), FileIdentity{});
  seen_sidecars_.assign(volumes.size(), FileIdentity{});
  for (size_t i = 0; i < volumes.size(); ++i) RefreshMarks(static_cast<int>(i));
  current = -1;
}

void StudySession::RefreshMarks(int index) {
  if (index < 0 || index >= static_cast<int>(volumes.size())) return;
  const VolumeReference& volume = references[index];
  const MarksPlace place = PlaceOf(volume);
  const std::string& point_file = place.point_file;
  seen_point_files_[index] = IdentifyFile(point_file);
  seen_sidecars_[index] = IdentifyFile(place.sidecar);
  VolumeMarks found = MarksAt(point_file);
  if (found.state == StudyMarkState::kNotMarked && volume.kind == VolumeKind::kDicom)
    found = MarksOfSeveralSeries(point_file);
  marks[index] = found;
}

bool StudySession::RefreshAllMarks() {
  bool changed = false;
  for (size_t i = 0; i < volumes.size(); ++i) {
    // A DICOM folder without a point file of its own may hold several series, whose files lie
    // beside its name: it is read each time; any other volume only when its files changed.
    const MarksPlace place = PlaceOf(references[i]);
    const bool several_series =
        references[i].kind == VolumeKind::kDicom && !seen_point_files_[i].exists;
    if (!several_series && IdentifyFile(place.point_file) == seen_point_files_[i] &&
        IdentifyFile(place.sidecar) == seen_sidecars_[i])
      continue;
    const VolumeMarks before = marks[i];
    RefreshMarks(static_cast<int>(i));
    changed |= marks[i].state != before.state || marks[i].date != before.date;
  }
  return changed;
}

int StudySession::IndexOf(const VolumeReference& volume) const {
  const std::string path = Normal(volume.path);
  const std::string series_folder =
      volume.kind == VolumeKind::kDicom ? Normal(volume.series_folder) : "";
  for (size_t i = 0; i < volumes.size(); ++i) {
    const std::string listed = Normal(volumes[i].path);
    if (listed == path || (!series_folder.empty() && references[i].kind == VolumeKind::kDicom &&
                           Normal(references[i].series_folder) == series_folder))
      return static_cast<int>(i);
  }
  return -1;
}

MarksPlace StudySession::PlaceOf(const VolumeReference& volume) const {
  return PlaceOfMarks(volume, MarksInStudy(place));
}
