#include "marking/points/point_file_save.h"

#include "marking/open/volume_point_file.h"

namespace {

WriteOutcome WritePointFile(const std::string& path, const std::string& text,
                            const FileIdentity* expected, FileIdentity* written,
                            std::string* written_path, std::string* error) {
  ReplaceOptions options;
  options.expected = expected;
  const WriteOutcome outcome = WriteFileReplacing(path, text, options, written, error);
  if (outcome == WriteOutcome::kWritten) *written_path = path;
  return outcome;
}

}  // namespace

WriteOutcome SavePointFile(const std::string& volume_path, const SliceLine* lines, int count,
                           Orientation orientation, MarkedVolumeSize size,
                           const FileIdentity* expected, FileIdentity* written,
                           std::string* written_path, std::string* error) {
  return WritePointFile(VolumePointFileName(volume_path),
                        FormatPointFile(lines, count, orientation, size), expected, written,
                        written_path, error);
}

WriteOutcome SavePointFile(const std::string& volume_path, const SliceLine* lines, int count,
                           const SliceAxes& axes, StoredSize stored, const FileIdentity* expected,
                           FileIdentity* written, std::string* written_path, std::string* error) {
  return SavePointFileAt(VolumePointFileName(volume_path), lines, count, axes, stored, expected, written,
                         written_path, error);
}

WriteOutcome SavePointFileAt(const std::string& point_file, const SliceLine* lines, int count,
                             const SliceAxes& axes, StoredSize stored, const FileIdentity* expected,
                             FileIdentity* written, std::string* written_path, std::string* error) {
  return WritePointFile(point_file, FormatPointFile(lines, count, axes, stored), expected, written,
                        written_path, error);
}
