#pragma once
// One marked volume across the folders of point files compared: each pair of folders' planes
// measured as compare measures two markings.
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "imagecore/read_status.h"
#include "marking/open/volume_geometry.h"
#include "msp/marking_comparison.h"
#include "msp/marking_planes.h"

struct RaterFolder {
  std::string path;   // as given
  std::string rater;  // RaterName(path)
};

enum class PairResult {
  kMeasured,
  kRefused,  // a point file of the pair could not be fitted
  kMissing,  // a folder of the pair has no point file for the volume
};

struct PairAgreement {
  size_t first = 0;  // the folders, first < second
  size_t second = 0;
  PairResult result = PairResult::kMissing;
  MarkingComparison comparison;  // when measured
};

struct VolumeAgreement {
  std::string point_file;         // its path under each folder
  std::vector<bool> marked;       // by each folder
  std::string volume;             // the volume measured in millimetres; empty: in voxels
  std::string in_voxels_because;  // why not in millimetres, when not
  // By each folder: why its point file could not be fitted; ok when it was, or is not there.
  std::vector<ReadStatus> refusals;
  // By each folder: its fitted planes, meaningful where it marked the volume and was not refused.
  std::vector<MarkingPlanes> planes;
  std::vector<PairAgreement> pairs;  // every pair of folders, as FolderPairs orders them
};

// Every pair of `count` folders, as indices first < second, in the order the reports use:
// (0, 1), (0, 2), ..., (1, 2), ...
std::vector<std::pair<size_t, size_t>> FolderPairs(size_t count);

// For each point file found in some folder (a path as FindPointFiles gives it), which of the
// `found` folders hold it, in the folders' order. Sorted by path.
std::map<std::string, std::vector<bool>> MarkedByFolder(
    const std::vector<std::vector<std::string>>& found);

// True when at least two folders marked it.
bool MarkedTwice(const std::vector<bool>& marked);

// Fits `point_file` in each folder that `marked` it, in millimetres with a `volume` (may be null;
// `volume_path` is then ignored), and compares every pair of folders whose files were both
// fitted (CompareMarkingPlanes). A file FitMarkingPlanes refuses is kept in `refusals` with its
// message and refuses its pairs; the other pairs are still measured.
VolumeAgreement MeasureVolumeAgreement(const std::vector<RaterFolder>& folders,
                                       const std::string& point_file,
                                       const std::vector<bool>& marked,
                                       const std::string& volume_path,
                                       const VolumeGeometry* volume);
