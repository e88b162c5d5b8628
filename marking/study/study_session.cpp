#include "marking/study/study_session.h"

void StudySession::List() {
  volumes = ListStudyVolumes(place.root);
  marks.clear();
  for (const ListedVolume& v : volumes) marks.push_back(MarksAt(PointFileOf(v.path)));
  current = -1;
}

void StudySession::RefreshMarks(int index) {
  if (index < 0 || index >= static_cast<int>(volumes.size())) return;
  marks[index] = MarksAt(PointFileOf(volumes[index].path));
}

int StudySession::IndexOf(const std::string& path) const {
  for (size_t i = 0; i < volumes.size(); ++i)
    if (volumes[i].path == path) return static_cast<int>(i);
  return -1;
}

std::string StudySession::PointFileOf(const std::string& path) const {
  return StudyPointFile(place, path);
}
