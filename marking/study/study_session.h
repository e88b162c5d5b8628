#pragma once
// An open study as the window keeps it: where the rater's marks go, the volumes in list order
// with their state for this rater, and which of them is on screen.
#include <string>
#include <vector>

#include "marking/files/safe_file_write.h"
#include "marking/place/marks_place.h"
#include "marking/study/study_marks.h"
#include "marking/study/study_volumes.h"

struct StudySession {
  StudyPlace place;
  std::vector<ListedVolume> volumes;
  std::vector<VolumeReference> references;  // one per volume, by name (no DICOM header read)
  std::vector<VolumeMarks> marks;           // one per volume
  int current = -1;                         // the volume opened last from the study, or -1

  // Lists the study at place.root and reads each volume's state for place.rater.
  void List();
  // Reads the state of volume `index` again (after a save).
  void RefreshMarks(int index);
  // Reads every volume's state again from disk, as anyone may have written it meanwhile; true
  // when any state changed. Cheap enough to run every second on a large study: a volume whose
  // point file and sidecar are the files last read (FileIdentity) is not read again.
  bool RefreshAllMarks();
  // The index of the listed volume that `volume` opens (its path, or for a DICOM series the
  // listed folder holding it), or -1.
  int IndexOf(const VolumeReference& volume) const;
  // Where this rater's marks of `volume` go; an empty place for a volume outside the study.
  MarksPlace PlaceOf(const VolumeReference& volume) const;

 private:
  // What stood at each volume's point file and sidecar when its state was last read.
  std::vector<FileIdentity> seen_point_files_;
  std::vector<FileIdentity> seen_sidecars_;
};
