/*
 * Builds VolumeReference values: VolumeReferenceOfPath from a path alone, optionally asking the
 * DICOM reader for the series, and VolumeReferenceOfSeries from a series already found.
 * DicomSeriesFolderOf derives the folder a series lives in, which marks_place.cpp uses to name the
 * point file beside it.
 */
#include "marking/place/volume_reference.h"

#include <filesystem>
#include <system_error>

#include "import/dicom_apart.h"

namespace fs = std::filesystem;

std::string DicomSeriesFolderOf(const std::string& path) {
  fs::path normal = fs::path(path).lexically_normal();
  // "a/b/" normalises to a path with an empty filename; its parent "a/b" is the folder itself.
  if (normal.filename().empty()) normal = normal.parent_path();  // a trailing slash
  std::error_code error;
  // If is_directory fails, the path is treated as a file and its parent is taken.
  const fs::path folder = fs::is_directory(path, error) ? normal : normal.parent_path();
  // A name that says nothing of the folder ("IM0001", ".", "..") is read against the current one:
  // the point file lies beside the folder, so the folder needs a name of its own.
  if (folder.empty() || folder.filename() == "." || folder.filename() == "..") {
    // "IM0001" has an empty parent, so it is made absolute against the current folder and the call
    // repeats; an absolute path then has a named parent, which ends the recursion.
    const fs::path absolute = fs::absolute(path, error);
    if (error) return folder.string();
    return DicomSeriesFolderOf(absolute.lexically_normal().string());
  }
  return folder.string();
}

VolumeReference VolumeReferenceOfPath(const std::string& path, SeriesLookup lookup) {
  VolumeReference reference;
  reference.path = path;
  reference.kind = VolumeKindOf(path);
  if (reference.kind != VolumeKind::kDicom) {
    reference.data_files = VolumeDataFiles(path);
    return reference;
  }
  DicomSeriesEntry series;
  int series_in_folder = 0;
  // The series is filled in only with kAskReader and a successful lookup; otherwise series_number
  // and series_uid stay empty and series_in_folder stays 0.
  if (lookup == SeriesLookup::kAskReader &&
      FindDicomSeriesOfPathApart(path, &series, &series_in_folder).ok())
    return VolumeReferenceOfSeries(path, series, series_in_folder);
  reference.series_folder = DicomSeriesFolderOf(path);
  reference.data_files = VolumeDataFiles(path);
  return reference;
}

VolumeReference VolumeReferenceOfSeries(const std::string& path, const DicomSeriesEntry& series,
                                        int series_in_folder) {
  VolumeReference reference;
  reference.path = path;
  reference.kind = VolumeKind::kDicom;
  // data_files come from the series' own file list rather than from VolumeDataFiles.
  reference.data_files = series.files;
  reference.series_folder = DicomSeriesFolderOf(path);
  reference.series_number = series.number;
  reference.series_uid = series.uid;
  reference.series_in_folder = series_in_folder;
  return reference;
}
