#pragma once
// A volume as the marks name it: the path the user gave, its kind, the files that hold its voxels
// and, for a DICOM series, the series and its folder. The open hands it over with the volume it
// read (OpenedVolume::reference); callers that need a volume's marks before any read make the
// cheap form here from a path. Where the marks of such a volume live is marks_place.h's rule.
#include <string>
#include <vector>

#include "import/dicom_series.h"
#include "import/volume_kind.h"

struct VolumeReference {
  std::string path;                     // as given: a file, or the folder of a DICOM series
  VolumeKind kind = VolumeKind::kUnknown;
  std::vector<std::string> data_files;  // the files holding the voxels (VolumeDataFiles, or the
                                        // series' files once the series is known)
  // A DICOM series: the folder holding it, derived from `path` (the folder given, or the given
  // file's folder; absolute when `path` names no folder of its own, as a bare file name does),
  // and, once known, its Series Number and UID and how many image series that folder holds
  // (0: not known, as from a name alone).
  std::string series_folder;
  std::string series_number;
  std::string series_uid;
  int series_in_folder = 0;
};

// How far the cheap form looks into a DICOM path.
enum class SeriesLookup {
  kByName,     // the path's name and directory entries only: series not known
  kAskReader,  // the series' headers, read apart by the DICOM reader program; never voxels
};

// The reference of the volume at `path` without reading its voxels. For a DICOM path with
// kAskReader, the series the path opens (a file's series, or the only series of a folder); when
// the reader cannot tell (a damaged file, a folder of several series), the series stays unknown.
VolumeReference VolumeReferenceOfPath(const std::string& path, SeriesLookup lookup);

// The reference of the DICOM series `series` (of a folder holding `series_in_folder` image series)
// that was opened through `path`, as the open learned it.
VolumeReference VolumeReferenceOfSeries(const std::string& path, const DicomSeriesEntry& series,
                                        int series_in_folder);

// The folder of the DICOM series at `path` (a folder, or a file in it), as VolumeReference keeps it.
std::string DicomSeriesFolderOf(const std::string& path);
