#pragma once
// DICOM series as a folder holds them: listing the image series of a folder, finding the series one
// file belongs to, and reading a series into an image core scene with where its voxels lie in the
// patient. Files are parsed by GDCM; the placement of the slices is dicom_geometry's.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imagecore/anatomical_axes.h"
#include "imagecore/read_status.h"
#include "imagecore/scene.h"
#include "import/dicom_geometry.h"
#include "import/nifti_values.h"
#include "import/volume_kind.h"  // HasDicomPreamble


// One image series of a folder: the files with one Series Instance UID that hold pixel rows and
// columns (reports, presentation states and a DICOMDIR have none and are left out).
struct DicomSeriesEntry {
  std::string folder;
  std::string uid;          // Series Instance UID
  std::string description;  // Series Description, "" when absent
  std::string number;       // Series Number as written, "" when absent
  std::string modality;     // "MR", "CT", ...; "" when absent
  int rows = 0, columns = 0;  // of the first file
  int slice_count = 0;        // files, or the frames of a multi-frame file
  std::vector<std::string> files;  // paths, sorted by name
};

// "Series 3 in /data/exam", or the UID in place of the number when the series has none: how every
// message names the series.
std::string DicomSeriesName(const DicomSeriesEntry& series);

// Lists the image series of `folder` (its own files with the preamble, not its subfolders), sorted
// by Series Number and then UID. Refuses (status 2) a folder that cannot be read or holds no image series.
ReadStatus ListDicomSeries(const std::string& folder, std::vector<DicomSeriesEntry>* series);

// The image series that the DICOM file at `path` belongs to (the files of its folder with its Series
// Instance UID), and how many image series that folder holds. Refuses (status 2) a file that is no
// DICOM image. Outputs are set only on success.
ReadStatus FindDicomSeriesOfFile(const std::string& path, DicomSeriesEntry* series,
                                 int* series_in_folder);

// The series a path opens: that of a DICOM file (FindDicomSeriesOfFile), or the only image series
// of a folder. Refuses (status 2) a folder of several image series, which the user must choose
// among, and anything that is neither. Outputs are set only on success.
ReadStatus FindDicomSeriesOfPath(const std::string& path, DicomSeriesEntry* series,
                                 int* series_in_folder);

// Called after each file read, with the files read so far and the series' file count.
using DicomReadProgress = std::function<void(int64_t files_read, int64_t files_total)>;

struct DicomVolume {
  // The slices in their order along the normal (see dicom_geometry.h), x along a row, y down the
  // columns; voxel sizes set. Owned by the caller.
  Scene* scene = nullptr;
  DicomGrid grid;  // the order, voxel sizes and the voxel to LPS and RAS affines
  bool has_anatomy = false;
  AnatomicalAxes anatomy = {};
  // How Rescale Slope and Intercept and the stored values became the scene's (see nifti_values.h).
  ValueMapping values = {true, 0.0, 0.0};
};

// What the headers of a series say, checked (see CheckDicomSeries).
struct DicomSeriesLayout {
  DicomGrid grid;            // the order, voxel sizes and affines
  int datatype = 0;          // NIfTI data type code under which the value rule reads the samples
  int sample_bytes = 0;      // of one stored sample
  // Rescale Slope and Intercept of each slice, in the sorted order; whether all are the same.
  std::vector<double> slopes, intercepts;
  bool same_rescaling = true;
  bool has_anatomy = false;
  AnatomicalAxes anatomy = {};
  // Slices of each file, and the sorted place of each slice in the order of the files.
  std::vector<int> file_slices;
  std::vector<int> place;
};

// Reads and checks every header of `series`, without pixel data: modality, pixel format,
// placement and the allocation cap (for the scene TryReadDicomSeries makes, wider than any other
// read's voxels). On failure returns the status 2 with the one line the user is shown and leaves
// *out unchanged.
ReadStatus CheckDicomSeries(const DicomSeriesEntry& series, DicomSeriesLayout* out);

// Reads the pixels of the series that CheckDicomSeries laid out into `samples`, which has room
// for the grid's voxels at layout.sample_bytes each: stored samples in this machine's byte order,
// column fastest, slices in the sorted order. Reports the files read. On failure returns the
// status 2 with the one line the user is shown.
ReadStatus ReadDicomSeriesPixels(const DicomSeriesEntry& series, const DicomSeriesLayout& layout,
                                 const DicomReadProgress& progress, unsigned char* samples);

// Reads `series`. On success fills *out, whose scene the caller owns. On failure returns the
// status 2 with the one line the user is shown and leaves *out unchanged: placement, pixel format
// and the allocation cap are checked from the headers before any voxel buffer is allocated.
ReadStatus TryReadDicomSeries(const DicomSeriesEntry& series, const DicomReadProgress& progress,
                              DicomVolume* out);

// The log line for a read series: "Orientation from the DICOM headers: LPS (axial)", followed by
// ", oblique by 12.3 degrees" when a stored axis is more than a degree off its body axis.
std::string DicomOrientationNote(const DicomVolume& volume);
// The same for a series whose headers gave `anatomy` (when has_anatomy).
std::string DicomOrientationNote(bool has_anatomy, const AnatomicalAxes& anatomy);
