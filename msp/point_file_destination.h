#pragma once
// Where propose writes the point file of each volume: beside it, as the window does, or under an
// output folder that keeps the names, never outside that folder.
#include <string>
#include <vector>

#include "marking/study/derivatives_layout.h"  // CreateParentFolders, for its callers

// The point file of `volume` (a path as given on the command line). Without an `out_dir`,
// VolumePointFileName(volume), beside the volume. With one, the same name under out_dir: a relative
// volume path that stays within the current folder keeps its folders (a/b/v.nii gives
// OUT/a/b/v_msp.txt; "." and "x/.." parts are dropped first); an absolute path, or one that leads
// out of the current folder with "..", keeps only its file name (OUT/v_msp.txt).
std::string PointFileDestination(const std::string& volume, const std::string& out_dir);

// Two volumes whose point files would be one file. Empty `first` when there are none.
struct DestinationClash {
  std::string first;
  std::string second;
  std::string destination;
};

// The first pair of `volumes` whose destinations (as PointFileDestination gives them) name the
// same file, compared as absolute paths with "." and ".." parts resolved by name.
DestinationClash FindDestinationClash(const std::vector<std::string>& volumes,
                                      const std::string& out_dir);
