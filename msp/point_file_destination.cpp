#include "msp/point_file_destination.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "marking/open/volume_point_file.h"
#include "marking/points/point_file.h"
#include "marking/study/derivatives_layout.h"

namespace fs = std::filesystem;

namespace {

// The part of `volume` kept under the output folder.
fs::path KeptPart(const std::string& volume) {
  const fs::path given(volume);
  const fs::path normal = given.lexically_normal();
  if (given.is_absolute() || normal.empty() || *normal.begin() == "..") return given.filename();
  return normal;
}

}  // namespace

std::string PointFileDestination(const std::string& volume, const std::string& out_dir) {
  if (out_dir.empty()) return VolumePointFileName(volume);
  return PointFileUnder(out_dir, KeptPart(volume).string());
}

DestinationClash FindDestinationClash(const std::vector<std::string>& volumes,
                                      const std::string& out_dir) {
  std::map<std::string, const std::string*> seen;
  for (const std::string& volume : volumes) {
    const std::string destination = PointFileDestination(volume, out_dir);
    std::error_code error;
    fs::path absolute = fs::absolute(destination, error);
    if (error) absolute = destination;
    const auto known = seen.emplace(absolute.lexically_normal().string(), &volume);
    if (!known.second) return DestinationClash{*known.first->second, volume, destination};
  }
  return DestinationClash{};
}
