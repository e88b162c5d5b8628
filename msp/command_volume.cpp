/*
 * Reads a volume's header geometry for a command and turns every refusal into kVolumeRefused with
 * a message naming the path, so that only geometry with usable voxel sizes reaches the caller.
 */
#include "msp/command_volume.h"

#include <cmath>

#include "import/volume_kind.h"
#include "marking/points/fixed_format.h"

namespace {

ReadStatus Refuse(const std::string& path, const std::string& reason) {
  return ReadStatus::Failed(kVolumeRefused, path + ": " + reason);
}

}  // namespace

bool UsableVoxelSizes(const VolumeGeometry& geometry) {
  for (const double size : geometry.voxel_size) {
    // NaN fails every comparison, so isfinite is tested first to refuse it and the infinities; the
    // comparison then refuses zero and negative sizes.
    if (!std::isfinite(size) || size <= 0) return false;
  }
  return true;
}

ReadStatus ReadCommandVolume(const std::string& path, VolumeGeometry* geometry) {
  if (VolumeKindOf(path) == VolumeKind::kUnknown) {
    return Refuse(path, "not a volume this command reads (.scn, .hdr, .nii, .nii.gz, a DICOM file or folder)");
  }
  // Read into a local so that `geometry` stays unchanged on every failure.
  VolumeGeometry read;
  const ReadStatus status = ReadVolumeGeometry(path, &read);
  // The reader's message names the file already.
  if (!status.ok()) return ReadStatus::Failed(kVolumeRefused, status.message);
  if (!UsableVoxelSizes(read)) {
    return Refuse(path, "its voxel sizes (" + FixedForDisplay(read.voxel_size[0], 6) + " x " +
                            FixedForDisplay(read.voxel_size[1], 6) + " x " +
                            FixedForDisplay(read.voxel_size[2], 6) +
                            " mm) are not all positive numbers");
  }
  *geometry = read;
  return ReadStatus::Ok();
}
