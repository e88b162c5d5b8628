#pragma once
// Where a volume's marks live: the one rule, forwards from a volume and the root its marks go
// under to the point file and its sidecar, and backwards from a point file under such a root to
// the volume it belongs to. The window (save, resume, the unsaved-marks question), the study list,
// dorvane-msp propose and agree and the workflow all ask here; nothing else builds a point file's
// path, so the two directions and every caller agree.
//
// Beside the volume the point file is named after it: a file's name with its last four characters
// (a gzipped name's two endings) replaced by "_msp.txt", and a DICOM series after its folder,
// beside that folder and never inside it (exports are often read-only, and other tools scan
// them), with "_sNUMBER" when the folder holds several image series. Under any other root the
// same name is kept below that root.
#include <filesystem>
#include <string>
#include <vector>

#include "marking/place/volume_reference.h"

// A study as opened: its folder (absolute), the rater, and the folder given with --out (empty:
// the study's own derivatives folder).
struct StudyPlace {
  std::string root;
  std::string rater;
  std::string out_dir;
};

// The rater's folder: ROOT/derivatives/dorvane-RATER, or OUT/dorvane-RATER with an output folder,
// so that raters stay apart there too. The rater must have passed RaterIdProblem.
std::string RaterFolder(const StudyPlace& place);

// The study folder of a rater folder X/derivatives/NAME (as a path whose last component names
// it): X, "." when X is empty; "" when the folder is not in a derivatives folder.
std::string StudyRootOfRaterFolder(const std::filesystem::path& rater_folder);

enum class MarksRootKind {
  kBesideVolume,  // the point file beside the volume
  kOutputFolder,  // propose --out: below an output folder
  kStudy,         // a study rater's folder, keeping the volume's path below the study's root
};

struct MarksRoot {
  MarksRootKind kind = MarksRootKind::kBesideVolume;
  std::string folder;      // the output folder, or the rater's folder
  std::string study_root;  // a study's folder (absolute)
};

MarksRoot MarksBesideVolume();
MarksRoot MarksUnderFolder(const std::string& out_dir);
MarksRoot MarksInStudy(const StudyPlace& place);

struct MarksPlace {
  std::string point_file;  // "" when the volume has no place under the root
  std::string sidecar;     // beside the point file; "" with it
};

// Where the marks of `volume` go under `root`:
// - beside the volume: the name above, the path as given (relative stays relative);
// - under an output folder: the name above below it; a relative volume path that stays within the
//   current folder keeps its folders ("." and "x/.." parts dropped first), an absolute one or one
//   leading out with ".." keeps only its name;
// - in a study: the name above, relative to the study's root, below the rater's folder; none for
//   a volume whose name does not lie below the root.
MarksPlace PlaceOfMarks(const VolumeReference& volume, const MarksRoot& root);

// The sidecar beside a point file: ".txt" replaced by ".json" (sub-01_T1w_msp.txt gives
// sub-01_T1w_msp.json), ".json" added to any other name.
std::string SidecarOf(const std::string& point_file);

// The rule read backwards: the volumes whose point file is `point_file` under the same root
// (PlaceOfMarks gives it back for each), in this order: a file of each volume kind with a name
// ending (VolumeKindEndings) in the kinds' table order, the folder of a DICOM series alone in it,
// and for a name ending "_sTAG_msp.txt" the series TAG (as series_number) of a folder holding
// several. Empty when the name does not end with "_msp.txt". Nothing is read from disk.
std::vector<VolumeReference> VolumesOfPointFile(const std::string& point_file);

// The point files of the several series of one DICOM folder whose point file, were it the
// folder's only series, would be `single_point_file`: the files FOLDER_sTAG_msp.txt beside it,
// sorted by name. Only the folder of `single_point_file` is listed.
std::vector<std::string> SeriesPointFilesBeside(const std::string& single_point_file);
