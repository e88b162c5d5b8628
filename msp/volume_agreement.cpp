/*
 * Builds the per-volume agreement. MarkedByFolder turns each folder's list of point files into one
 * entry per path, recording which folders hold it. MeasureVolumeAgreement fits each marked file
 * and classes each pair as missing, refused or measured. FolderPairs fixes the order of pairs that
 * the agreement, the measurements and the plots all index.
 */
#include "msp/volume_agreement.h"

#include <algorithm>
#include <filesystem>

#include "msp/marking_planes.h"

std::vector<std::pair<size_t, size_t>> FolderPairs(size_t count) {
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t first = 0; first < count; ++first) {
    // Count 3 gives (0,1), (0,2), (1,2): count*(count-1)/2 pairs in all, and none for 0 or 1.
    for (size_t second = first + 1; second < count; ++second) pairs.emplace_back(first, second);
  }
  return pairs;
}

std::map<std::string, std::vector<bool>> MarkedByFolder(
    const std::vector<std::vector<std::string>>& found) {
  std::map<std::string, std::vector<bool>> marked;
  for (size_t folder = 0; folder < found.size(); ++folder) {
    for (const std::string& point_file : found[folder]) {
      // operator[] adds a path on its first sighting; the resize sizes that new entry and leaves
      // one already sized unchanged.
      std::vector<bool>& by = marked[point_file];
      by.resize(found.size(), false);
      by[folder] = true;
    }
  }
  return marked;
}

bool MarkedTwice(const std::vector<bool>& marked) {
  return std::count(marked.begin(), marked.end(), true) >= 2;
}

VolumeAgreement MeasureVolumeAgreement(const std::vector<RaterFolder>& folders,
                                       const std::string& point_file,
                                       const std::vector<bool>& marked,
                                       const std::string& volume_path,
                                       const VolumeGeometry* volume) {
  VolumeAgreement agreement;
  agreement.point_file = point_file;
  agreement.marked = marked;
  // The path is kept only when there is geometry, so an empty `volume` means measured in voxels.
  if (volume != nullptr) agreement.volume = volume_path;

  std::vector<MarkingPlanes> planes(folders.size());
  agreement.refusals.resize(folders.size());
  for (size_t i = 0; i < folders.size(); ++i) {
    if (!marked[i]) continue;
    const std::string path = (std::filesystem::path(folders[i].path) / point_file).string();
    agreement.refusals[i] = FitMarkingPlanes(path, volume, &planes[i]);
  }
  for (const auto& [first, second] : FolderPairs(folders.size())) {
    PairAgreement pair;
    pair.first = first;
    pair.second = second;
    // Missing is checked first: a pair in which one folder did not mark the volume and the other
    // was refused counts as kMissing.
    if (!marked[first] || !marked[second]) {
      pair.result = PairResult::kMissing;
    } else if (!agreement.refusals[first].ok() || !agreement.refusals[second].ok()) {
      pair.result = PairResult::kRefused;
    } else {
      pair.result = PairResult::kMeasured;
      pair.comparison = CompareMarkingPlanes(planes[first], planes[second], volume);
    }
    agreement.pairs.push_back(pair);
  }
  // Moved only after the pair loop, which reads `planes` in CompareMarkingPlanes.
  agreement.planes = std::move(planes);
  return agreement;
}
