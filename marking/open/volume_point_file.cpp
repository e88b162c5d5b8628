/*
 * Picks the point file path for a volume. A non-DICOM path goes to PointFileName; a DICOM path
 * asks the reader for its series and names the file after the series' folder, number and UID.
 */
#include "marking/open/volume_point_file.h"

#include <filesystem>
#include <system_error>

#include "import/dicom_apart.h"
#include "import/volume_kind.h"
#include "marking/points/point_file.h"

std::string VolumePointFileName(const std::string& path) {
  if (VolumeKindOf(path) != VolumeKind::kDicom) return PointFileName(path);
  DicomSeriesEntry series;
  int series_in_folder = 0;
  if (FindDicomSeriesOfPathApart(path, &series, &series_in_folder).ok())
    return DicomPointFileName(series.folder, series.number, series.uid, series_in_folder > 1);
  // When the series cannot be found, a folder path is used itself and a file path gives the part
  // before its last slash; a bare name with no slash is used as it is.
  std::error_code error;
  const bool folder = std::filesystem::is_directory(path, error);
  const size_t slash = path.rfind('/');
  return DicomPointFileName(folder || slash == std::string::npos ? path : path.substr(0, slash),
                            "", "", false);
}
