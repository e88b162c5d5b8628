#pragma once
// A rater's marks in a study: the state of each volume for that rater, the count shown above the
// list, the records a save leaves beside the point file, and the check that the volume is still
// the one the marks were made on.
#include <string>
#include <vector>

#include "marking/study/derivatives_layout.h"
#include "marking/study/marking_sidecar.h"
#include "marking/study/study_volumes.h"

enum class StudyMarkState {
  kNotMarked,     // no point file of this rater
  kProposalOnly,  // a point file written by dorvane-msp propose, not yet saved by hand
  kMarked,        // saved by the rater
};

struct VolumeMarks {
  StudyMarkState state = StudyMarkState::kNotMarked;
  std::string date;  // when marked: the save's date ("2026-12-17")
};

// The state of the volume whose point file for this rater is `point_file`. A point file without a
// readable sidecar counts as marked, dated by the file's own time.
VolumeMarks MarksAt(const std::string& point_file);

// The list's words for a state: "not marked", "proposal only", "marked 2026-12-17".
std::string MarksText(const VolumeMarks& marks);

// "37 of 200 marked": the volumes marked by hand (proposals do not count).
std::string MarkedCountText(const std::vector<VolumeMarks>& marks);

// The index of the first volume after `after` (wrapping round, `after` itself last) that is not
// marked by hand; -1 when every volume is marked. `after` -1 starts at the first volume.
int NextUnmarked(const std::vector<VolumeMarks>& marks, int after);

// What a save in a study leaves beside the point file just written: the rater folder's
// dataset_description.json when it has none yet, and the sidecar. False, with *error, when either
// cannot be written.
bool WriteStudyRecords(const std::string& rater_folder, const std::string& point_file,
                       const MarkingSidecar& sidecar, std::string* error);

// The dataset description's text for a rater's folder (BIDS: Name, BIDSVersion, DatasetType
// "derivative", GeneratedBy with Dorvane's name and version).
std::string DatasetDescriptionText(const std::string& rater);

// "" when the volume at `volume_path` is the one the sidecar of `point_file` was saved with (or
// there is no sidecar to tell); else the sentence to show before the marks: "This volume has
// changed since it was marked on DATE: ..." with the file that changed.
std::string VolumeChangeSinceMarked(const std::string& point_file, const std::string& volume_path);
