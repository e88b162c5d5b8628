#pragma once
// The volumes of a study: every volume Dorvane can read below the study's folder (the kind table
// decides), a BIDS tree's T1-weighted images first. Only names and directory entries are looked
// at, and a header's first bytes where the kind table needs them; no voxel is read.
#include <string>
#include <vector>

struct ListedVolume {
  std::string path;      // absolute
  std::string relative;  // below the study's folder, as the derivatives layout keeps it
};

// True when `root` is a BIDS tree: it holds dataset_description.json or a sub-* folder.
bool IsBidsTree(const std::string& root);

// The volumes below `root` (an absolute folder), sorted by relative path; in a BIDS tree the
// *_T1w images first, then the others, each group sorted. Folders named "derivatives" and hidden
// files and folders are skipped, and symbolic links to folders are not followed. A folder that
// the kind table takes for one volume counts once and is not looked into. Folders that cannot be
// read are passed over.
std::vector<ListedVolume> ListStudyVolumes(const std::string& root);
