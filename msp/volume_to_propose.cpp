/*
 * Reads a volume for the command-line proposal and then sets its slice axes. The reader is chosen
 * from the file name, and for .hdr or .hdr.gz also from the NIfTI magic. Only the NIfTI path
 * copies the header's anatomy, affine and notes; the SCN and Analyze paths leave those at their
 * defaults, so their axes come from `orientation`.
 */
#include "msp/volume_to_propose.h"

#include <cctype>
#include <cstdio>

#include "app/open/marked_volume_open.h"
#include "import/nifti_volume.h"
#include "msp/volume_geometry.h"

namespace {

bool EndsWithIgnoringCase(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    // Each char goes through unsigned char before tolower, which is undefined for negative values
    // other than EOF.
    const unsigned char c = text[text.size() - tail.size() + i];
    if (std::tolower(c) != std::tolower(static_cast<unsigned char>(tail[i]))) return false;
  }
  return true;
}

ReadStatus ReadNifti(const std::string& path, VolumeToPropose* out) {
  NiftiVolume nifti;
  ReadStatus status = TryReadNifti(path.c_str(), &nifti);
  if (!status.ok()) return status;
  // The scene is released right after conversion, before its status is acted on, whether or not
  // the conversion succeeded.
  status = MarkedVolumeFromScene(nifti.scene, &out->volume);
  DestroyScene(nifti.scene);
  if (!status.ok()) return status;
  out->header_anatomy = nifti.has_anatomy;
  out->anatomy = nifti.anatomy;
  out->has_affine = nifti.has_affine;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out->affine[r][c] = nifti.affine[r][c];
  if (nifti.volume_count > 1) {
    out->notes.push_back("4-D volume: showing volume 1 of " + std::to_string(nifti.volume_count));
  }
  if (!nifti.values.exact) {
    char line[120];
    // snprintf cuts the line to 119 characters rather than overrun the buffer.
    std::snprintf(line, sizeof line, "Values %g to %g shown as 0 to %d", nifti.values.low,
                  nifti.values.high, kMappedMaximum);
    out->notes.push_back(line);
  }
  return status;
}

}  // namespace

ReadStatus ReadVolumeToPropose(const std::string& path, int orientation, VolumeToPropose* out) {
  const bool nifti =
      EndsWithIgnoringCase(path, ".nii") || EndsWithIgnoringCase(path, ".nii.gz") ||
      ((EndsWithIgnoringCase(path, ".hdr") || EndsWithIgnoringCase(path, ".hdr.gz")) &&
       IsNiftiFile(path.c_str()));
  // Tested only when the name did not already pick NIfTI, so a .hdr with the NIfTI magic never
  // reaches the Analyze reader.
  const bool analyze = !nifti && EndsWithIgnoringCase(path, "hdr");
  ReadStatus status;
  if (nifti) {
    status = ReadNifti(path, out);
  } else if (analyze) {
    status = ReadMarkedAnalyze(path.c_str(), &out->volume, nullptr);
  } else if (EndsWithIgnoringCase(path, "scn")) {
    status = ReadMarkedScene(path.c_str(), &out->volume, nullptr);
  } else {
    return ReadStatus::Failed(
        kVolumeRefused, path + ": not a volume this command reads (.scn, .hdr, .nii or .nii.gz)");
  }
  if (!status.ok()) {
    DestroyMarkedVolume(out->volume);
    // Every reader's failure is reported with kVolumeRefused, whatever status it carried, after
    // the partly read volume is released.
    return ReadStatus::Failed(kVolumeRefused, path + ": " + status.message);
  }
  SetMarkedSliceAxes(out->volume, out->header_anatomy ? SliceAxesFromAnatomy(out->anatomy)
                                                      : SliceAxesForOrientation(orientation));
  return status;
}
