#include "marking/points/point_file_save.h"

#include "marking/open/volume_point_file.h"

namespace {

WriteOutcome WritePointFile(const std::string& volume_path, const std::string& text,
                            const FileIdentity* expected, FileIdentity* written,
                            std::string* written_path, std::string* error) {
  const std::string path = VolumePointFileName(volume_path);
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
  return WritePointFile(volume_path, FormatPointFile(lines, count, orientation, size), expected,
                        written, written_path, error);
}

WriteOutcome SavePointFile(const std::string& volume_path, const SliceLine* lines, int count,
                           const SliceAxes& axes, StoredSize stored, const FileIdentity* expected,
                           FileIdentity* written, std::string* written_path, std::string* error) {
  return WritePointFile(volume_path, FormatPointFile(lines, count, axes, stored), expected, written,
                        written_path, error);
}
