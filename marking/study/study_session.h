#pragma once
// An open study as the window keeps it: where the rater's marks go, the volumes in list order
// with their state for this rater, and which of them is on screen.
#include <string>
#include <vector>

#include "marking/study/derivatives_layout.h"
#include "marking/study/study_marks.h"
#include "marking/study/study_volumes.h"

struct StudySession {
  StudyPlace place;
  std::vector<ListedVolume> volumes;
  std::vector<VolumeMarks> marks;  // one per volume
  int current = -1;                // the volume opened last from the study, or -1

  // Lists the study at place.root and reads each volume's state for place.rater.
  void List();
  // Reads the state of volume `index` again (after a save).
  void RefreshMarks(int index);
  // The index of the volume at `path` (absolute), or -1.
  int IndexOf(const std::string& path) const;
  // The point file of the volume at `path` for this rater; "" for a path outside the study.
  std::string PointFileOf(const std::string& path) const;
};
