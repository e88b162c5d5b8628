#include "msp/volume_geometry.h"

#include <cctype>
#include <cmath>

#include "msp/volume_header_readers.h"

namespace {

std::string LowerCaseExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

ReadStatus Refuse(const std::string& path, const std::string& reason) {
  return ReadStatus::Failed(kVolumeRefused, path + ": " + reason);
}

// Millimetre figures from a voxel size of zero, below zero or not a number would be wrong
// numbers, so such a header is refused rather than repaired.
bool UsableVoxelSizes(const VolumeGeometry& g) {
  for (const double size : g.voxel_size) {
    if (!std::isfinite(size) || size <= 0) return false;
  }
  return true;
}

}  // namespace

ReadStatus ReadVolumeGeometry(const std::string& path, VolumeGeometry* geometry) {
  const std::string extension = LowerCaseExtension(path);
  VolumeGeometry read;
  ReadStatus status;
  if (extension == "scn") {
    status = ReadScnGeometry(path, &read);
  } else if (extension == "hdr") {
    status = ReadAnalyzeGeometry(path, &read);
  } else {
    return Refuse(path, "not a volume this command reads (an SCN .scn file or an Analyze .hdr)");
  }
  if (!status.ok()) return Refuse(path, status.message);
  if (!UsableVoxelSizes(read)) {
    return Refuse(path, "its voxel sizes are not all positive numbers");
  }
  *geometry = read;
  return ReadStatus::Ok();
}
