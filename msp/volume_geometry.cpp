/*
 * Reads a volume's grid size and voxel size from its header, choosing the reader by file ending,
 * which is matched without regard to case. A header whose voxel sizes could not give millimetre
 * figures is refused with the sizes shown. GridGeometry builds the same structure directly from
 * given figures.
 */
#include "msp/volume_geometry.h"

#include <cctype>
#include <cmath>

#include "app/marking/fixed_format.h"
#include "msp/volume_header_readers.h"

namespace {

std::string LowerCase(std::string text) {
  // Casting to unsigned char before tolower keeps bytes above 127 valid as arguments;
  // "HEAD.NII.GZ" then matches ".nii.gz".
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test must come first, since text.size() - tail.size() would wrap around for a shorter
  // text.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

ReadStatus Refuse(const std::string& path, const std::string& reason) {
  return ReadStatus::Failed(kVolumeRefused, path + ": " + reason);
}

}  // namespace

// Millimetre figures from a voxel size of zero, below zero or not a number would be wrong
// numbers, so such a header is refused rather than repaired.
bool UsableVoxelSizes(const VolumeGeometry& geometry) {
  for (const double size : geometry.voxel_size) {
    // NaN and infinities fail isfinite, and zero or negative sizes fail the second test, so a 1 x
    // 0 x 1 header is refused.
    if (!std::isfinite(size) || size <= 0) return false;
  }
  return true;
}

VolumeGeometry GridGeometry(int xsize, int ysize, int zsize, double dx, double dy, double dz) {
  VolumeGeometry geometry;
  geometry.size[0] = xsize;
  geometry.size[1] = ysize;
  geometry.size[2] = zsize;
  geometry.voxel_size[0] = dx;
  geometry.voxel_size[1] = dy;
  geometry.voxel_size[2] = dz;
  return geometry;
}

ReadStatus ReadVolumeGeometry(const std::string& path, VolumeGeometry* geometry) {
  const std::string name = LowerCase(path);
  VolumeGeometry read;
  ReadStatus status;
  if (EndsWith(name, ".scn")) {
    status = ReadScnGeometry(path, &read);
  } else if (EndsWith(name, ".nii") || EndsWith(name, ".nii.gz") || EndsWith(name, ".hdr.gz") ||
             (EndsWith(name, ".hdr") && IsNiftiVolume(path))) {
    status = ReadNiftiGeometry(path, &read);
  } else if (EndsWith(name, ".hdr")) {
    status = ReadAnalyzeGeometry(path, &read);
  } else {
    return Refuse(path, "not a volume this command reads (.scn, .hdr, .nii or .nii.gz)");
  }
  // Each reader's message names the file already.
  if (!status.ok()) return ReadStatus::Failed(kVolumeRefused, status.message);
  if (!UsableVoxelSizes(read)) {
    // The sizes are shown with six decimals, so the message shows which size failed the test.
    return Refuse(path, "its voxel sizes (" + FixedForDisplay(read.voxel_size[0], 6) + " x " +
                            FixedForDisplay(read.voxel_size[1], 6) + " x " +
                            FixedForDisplay(read.voxel_size[2], 6) +
                            " mm) are not all positive numbers");
  }
  *geometry = read;
  // `*geometry` is written only just above, so on any refusal the caller's value is left as it
  // was.
  return ReadStatus::Ok();
}
