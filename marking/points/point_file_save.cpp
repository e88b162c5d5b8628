/*
 * Builds the point-file text with FormatPointFile and hands it to WriteFileReplacing through
 * WritePointFile, which records the path only when the file was written. The volume-path forms
 * find the file's place with PlaceOfMarks beside the volume, while SavePointFileAt takes the place
 * directly. The orientation and axes forms differ only in how FormatPointFile maps the lines.
 */
#include "marking/points/point_file_save.h"

#include "marking/place/marks_place.h"

namespace {

WriteOutcome WritePointFile(const std::string& path, const std::string& text,
                            const FileIdentity* expected, FileIdentity* written,
                            std::string* written_path, std::string* error) {
  ReplaceOptions options;
  // expected goes straight into the replace options; a null pointer means no identity check.
  options.expected = expected;
  const WriteOutcome outcome = WriteFileReplacing(path, text, options, written, error);
  // *written_path is left as it was on kChangedElsewhere or kFailed.
  if (outcome == WriteOutcome::kWritten) *written_path = path;
  return outcome;
}

// The point file beside the volume at `volume_path`.
std::string BesideVolume(const std::string& volume_path) {
  // Only the point_file member of the place is used.
  return PlaceOfMarks(VolumeReferenceOfPath(volume_path, SeriesLookup::kAskReader),
                      MarksBesideVolume())
      .point_file;
}

}  // namespace

WriteOutcome SavePointFile(const std::string& volume_path, const SliceLine* lines, int count,
                           Orientation orientation, MarkedVolumeSize size,
                           const FileIdentity* expected, FileIdentity* written,
                           std::string* written_path, std::string* error) {
  // This form formats through the orientation and writes directly, without going through
  // SavePointFileAt.
  return WritePointFile(BesideVolume(volume_path),
                        FormatPointFile(lines, count, orientation, size), expected, written,
                        written_path, error);
}

WriteOutcome SavePointFile(const std::string& volume_path, const SliceLine* lines, int count,
                           const SliceAxes& axes, StoredSize stored, const FileIdentity* expected,
                           FileIdentity* written, std::string* written_path, std::string* error) {
  // The same path is found as in the orientation form, then written through SavePointFileAt.
  return SavePointFileAt(BesideVolume(volume_path), lines, count, axes, stored, expected,
                         written, written_path, error);
}

WriteOutcome SavePointFileAt(const std::string& point_file, const SliceLine* lines, int count,
                             const SliceAxes& axes, StoredSize stored, const FileIdentity* expected,
                             FileIdentity* written, std::string* written_path, std::string* error) {
  return WritePointFile(point_file, FormatPointFile(lines, count, axes, stored), expected, written,
                        written_path, error);
}
