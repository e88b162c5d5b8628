#include "app/marking/point_file_save.h"

#include "app/marking/safe_file_write.h"

bool SavePointFile(const std::string& volume_path, const SliceLine* lines, int count,
                   int orientation, MarkedVolumeSize size, std::string* written_path,
                   std::string* error) {
  const std::string path = PointFileName(volume_path);
  if (!WriteFileReplacing(path, FormatPointFile(lines, count, orientation, size), error)) {
    return false;
  }
  *written_path = path;
  return true;
}
