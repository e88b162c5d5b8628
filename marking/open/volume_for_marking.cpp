/*
 * Opens a volume file for marking, chosen by its kind. SCN and Analyze files go straight to their
 * marked readers, while the NIfTI and DICOM helpers also take the affine, the anatomy and the
 * notes from the header or the series layout. On failure the caller's OpenedVolume is replaced by
 * an empty one that keeps only the kind. On success a DICOM volume keeps its series reference, and
 * any other volume gets one from its path.
 */
#include "marking/open/volume_for_marking.h"

#include <cstdio>
#include <utility>

#include "import/dicom_series.h"
#include "marking/open/dicom_marked_read.h"
#include "marking/open/marked_volume_open.h"
#include "marking/open/nifti_marked_read.h"

namespace {

// printf-style text, for the notes.
template <typename... Args>
std::string Formatted(const char* format, Args... args) {
  // snprintf cuts text longer than 255 characters and always ends the buffer with a terminator.
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

std::string OrientationNote(const AnatomicalAxes& anatomy) {
  std::string note = "Orientation from the header: " + OrientationLetters(anatomy) + " (" +
                     StoredSlicePlane(anatomy) + ")";
  // An obliquity of 1 degree or less is not mentioned.
  if (anatomy.obliquity_degrees > 1.0)
    note += Formatted(", oblique by %.1f degrees", anatomy.obliquity_degrees);
  return note;
}

// "Values 10 to 20 shown as 0 to 32767" when the value rule mapped them; nothing when exact.
void AddValuesNote(const ValueMapping& values, OpenedVolume* out) {
  if (!values.exact) {
    out->notes.push_back(Formatted("Values %g to %g shown as 0 to %d", values.low, values.high,
                                   kMappedMaximum));
  }
}

void SetAnatomy(const AnatomicalAxes& anatomy, OpenedVolume* out) {
  // Setting the anatomy also marks the orientation as given and derives the slice axes from it.
  out->orientation_given = true;
  out->anatomy = anatomy;
  out->header_axes = SliceAxesFromAnatomy(anatomy);
}

ReadStatus ReadDicomForMarking(const std::string& path, const ReadProgress& progress,
                               OpenedVolume* out) {
  MarkedVolume* volume = nullptr;
  DicomSeriesEntry series;
  int series_in_folder = 0;
  DicomSeriesLayout layout;
  ValueMapping values;
  // GDCM reads apart from the program: a file it fails on is refused, not fatal.
  const ReadStatus status = ReadMarkedDicomApart(path, progress, &volume, &series,
                                                 &series_in_folder, &layout, &values);
  if (!status.ok()) return status;
  out->volume.reset(volume);
  out->reference = VolumeReferenceOfSeries(path, series, series_in_folder);
  out->has_affine = true;
  // The affine is the 3x4 top of the grid's transform to RAS, so for DICOM has_affine is always
  // set.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out->affine[r][c] = layout.grid.to_ras[r][c];
  std::string described = DicomSeriesName(series);
  if (!series.description.empty()) described += " (" + series.description + ")";
  // The third size is the number of sorted slices, not a header field.
  out->notes.push_back(Formatted("%s: %d x %d x %d", described.c_str(), layout.grid.columns,
                                 layout.grid.rows, static_cast<int>(layout.grid.sorted.size())));
  AddValuesNote(values, out);
  if (layout.has_anatomy) SetAnatomy(layout.anatomy, out);
  // The orientation note is added whether or not the layout had anatomy.
  out->notes.push_back(DicomOrientationNote(layout.has_anatomy, layout.anatomy));
  return status;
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
  // For a 4-D file, a note tells the user which volume of how many is shown.
  if (header.volume_count > 1)
    out->notes.push_back(Formatted("4-D volume: showing volume 1 of %lld", header.volume_count));
  AddValuesNote(values, out);
  if (header.has_anatomy) {
    SetAnatomy(header.anatomy, out);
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
    case VolumeKind::kAnalyze: {
      // This starts as exact, so no values note is added unless the reader reports a mapping.
      ValueMapping values{true, 0.0, 0.0};
      status = ReadMarkedAnalyze(path.c_str(), &volume, progress, &values);
      if (status.ok()) AddValuesNote(values, &opened);
      break;
    }
    case VolumeKind::kNifti:
      status = ReadNiftiForMarking(path, progress, &opened);
      break;
    case VolumeKind::kDicom:
      status = ReadDicomForMarking(path, progress, &opened);
      break;
    case VolumeKind::kUnknown:
      status = ReadStatus::Failed(2, path + " is not a volume Dorvane reads");
      break;
  }
  // The volume is owned before the status is checked, so a volume left by a failing reader is
  // still freed when opened goes out of scope.
  if (volume != nullptr) opened.volume.reset(volume);
  if (!status.ok()) {
    OpenedVolume failed;
    failed.kind = opened.kind;
    *out = std::move(failed);
    return status;
  }
  // DICOM volumes already got their reference from their series.
  if (opened.kind != VolumeKind::kDicom)
    opened.reference = VolumeReferenceOfPath(path, SeriesLookup::kByName);
  *out = std::move(opened);
  return status;
}
