/*
 * Saves the point file beside the volume through WriteFileReplacing; both overloads share the
 * write and differ only in how the points are formatted.
 */
#include "app/marking/point_file_save.h"

#include "app/marking/safe_file_write.h"

namespace {

bool WritePointFile(const std::string& volume_path, const std::string& text,
                    std::string* written_path, std::string* error) {
  const std::string path = PointFileName(volume_path);
  // On failure *error is set by the write and *written_path is left as it was.
  if (!WriteFileReplacing(path, text, error)) return false;
  *written_path = path;
  return true;
}

}  // namespace

bool SavePointFile(const std::string& volume_path, const SliceLine* lines, int count,
                   int orientation, MarkedVolumeSize size, std::string* written_path,
                   std::string* error) {
  return WritePointFile(volume_path, FormatPointFile(lines, count, orientation, size),
                        written_path, error);
}

// Formats with the slice axes and stored size instead of the orientation and marked size.
bool SavePointFile(const std::string& volume_path, const SliceLine* lines, int count,
                   const SliceAxes& axes, StoredSize stored, std::string* written_path,
                   std::string* error) {
  return WritePointFile(volume_path, FormatPointFile(lines, count, axes, stored), written_path,
                        error);
}
