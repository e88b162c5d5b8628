#include "marking/open/volume_for_marking.h"

#include <cstdio>
#include <utility>

#include "marking/open/marked_volume_open.h"
#include "marking/open/nifti_marked_read.h"

namespace {

// printf-style text, for the notes.
template <typename... Args>
std::string Formatted(const char* format, Args... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

std::string OrientationNote(const AnatomicalAxes& anatomy) {
  std::string note = "Orientation from the header: " + OrientationLetters(anatomy) + " (" +
                     StoredSlicePlane(anatomy) + ")";
  if (anatomy.obliquity_degrees > 1.0)
    note += Formatted(", oblique by %.1f degrees", anatomy.obliquity_degrees);
  return note;
}

ReadStatus ReadNiftiForMarking(const std::string& path, const ReadProgress& progress,
                               OpenedVolume* out) {
  MarkedVolume* volume = nullptr;
  NiftiHeader header;
  ValueMapping values;
  const ReadStatus status = ReadMarkedNifti(path.c_str(), progress, &volume, &header, &values);
  if (!status.ok()) return status;
  out->volume.reset(volume);

  out->has_affine = header.has_affine;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out->affine[r][c] = header.affine[r][c];
  if (header.volume_count > 1)
    out->notes.push_back(Formatted("4-D volume: showing volume 1 of %lld", header.volume_count));
  if (!values.exact) {
    out->notes.push_back(Formatted("Values %g to %g shown as 0 to %d", values.low, values.high,
                                   kMappedMaximum));
  }
  if (header.has_anatomy) {
    out->orientation_given = true;
    out->anatomy = header.anatomy;
    out->header_axes = SliceAxesFromAnatomy(header.anatomy);
    out->notes.push_back(OrientationNote(header.anatomy));
  }
  return status;
}

}  // namespace

ReadStatus ReadVolumeForMarking(const std::string& path, const ReadProgress& progress,
                                OpenedVolume* out) {
  OpenedVolume opened;
  opened.kind = VolumeKindOf(path);
  MarkedVolume* volume = nullptr;
  ReadStatus status;
  switch (opened.kind) {
    case VolumeKind::kScn:
      status = ReadMarkedScene(path.c_str(), &volume, progress);
      break;
    case VolumeKind::kAnalyze:
      status = ReadMarkedAnalyze(path.c_str(), &volume, progress);
      break;
    case VolumeKind::kNifti:
      status = ReadNiftiForMarking(path, progress, &opened);
      break;
    case VolumeKind::kUnknown:
      status = ReadStatus::Failed(2, path + " is not a volume Dorvane reads");
      break;
  }
  if (volume != nullptr) opened.volume.reset(volume);
  if (!status.ok()) {
    OpenedVolume failed;
    failed.kind = opened.kind;
    *out = std::move(failed);
    return status;
  }
  *out = std::move(opened);
  return status;
}
