#pragma once
// Two volumes of one propose run whose point files would be one file: the run refuses before
// writing anything. Where each point file goes is marks_place.h's rule.
#include <string>
#include <vector>

#include "marking/place/marks_place.h"
#include "marking/study/derivatives_layout.h"  // CreateParentFolders, for its callers

// Two volumes whose point files would be one file. Empty `first` when there are none.
struct DestinationClash {
  std::string first;
  std::string second;
  std::string destination;
};

// The first pair of `volumes` whose point files under `root` (PlaceOfMarks) name the same file,
// compared as absolute paths with "." and ".." parts resolved by name; the volumes are named by
// their paths as given.
DestinationClash FindDestinationClash(const std::vector<VolumeReference>& volumes,
                                      const MarksRoot& root);
