/*
 * Finds two volumes whose point files would coincide. Each destination's absolute path, normalised
 * by name, is a key in a map that also keeps a pointer to the first volume's path, so a repeated
 * key names both volumes.
 */
#include "msp/point_file_destination.h"

#include <filesystem>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

DestinationClash FindDestinationClash(const std::vector<VolumeReference>& volumes,
                                      const MarksRoot& root) {
  std::map<std::string, const std::string*> seen;
  for (const VolumeReference& volume : volumes) {
    const std::string destination = PlaceOfMarks(volume, root).point_file;
    std::error_code error;
    fs::path absolute = fs::absolute(destination, error);
    // When the absolute path cannot be formed, the destination is compared as given.
    if (error) absolute = destination;
    const auto known = seen.emplace(absolute.lexically_normal().string(), &volume.path);
    if (!known.second) return DestinationClash{*known.first->second, volume.path, destination};
  }
  return DestinationClash{};
}
