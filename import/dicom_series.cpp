/*
 * Groups the DICOM files of one folder into image series keyed by Series Instance UID, and
 * resolves a file or folder path to one such series. ListDicomSeries does the grouping: it reads
 * each file's header, skips files without rows, columns or a UID, and merges the rest by UID.
 * FindDicomSeriesOfFile and FindDicomSeriesOfPath call it on the file's folder or on the given
 * folder and pick one entry from its list.
 */
#include "import/dicom_series.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "imagecore/regular_file.h"
#include "import/dicom_file_header.h"
#include "import/dicom_refusal.h"

namespace {

// Parent folder of a slash-separated path: "." for a bare name, "/" for a file at the root; e.g.
// "/a/b.dcm" gives "/a".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Series Number as a number for sorting; series without one come last.
long SortNumber(const DicomSeriesEntry& e) {
  char* end = nullptr;
  // When no digit is consumed, end stays at the start of the string, so "12" gives 12 while "" or
  // "abc" gives LONG_MAX.
  const long v = std::strtol(e.number.c_str(), &end, 10);
  return end != e.number.c_str() ? v : LONG_MAX;
}

}  // namespace

std::string DicomSeriesName(const DicomSeriesEntry& series) {
  return "Series " + (series.number.empty() ? series.uid : series.number) + " in " + series.folder;
}

ReadStatus ListDicomSeries(const std::string& folder, std::vector<DicomSeriesEntry>* series) {
  std::error_code error;
  std::vector<std::string> paths;
  // Iteration stops at the first error, and that error then refuses the whole folder rather than
  // listing part of it.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    paths.push_back(it->path().string());
  }
  if (error) return RefuseDicom("Cannot read the folder " + folder);
  // Sorted paths keep each entry's files in name order, and make the header that fills an entry
  // the first one by name.
  std::sort(paths.begin(), paths.end());

  std::map<std::string, DicomSeriesEntry> by_uid;
  for (const std::string& path : paths) {
    DicomFileHeader header;
    if (!ReadDicomFileHeader(path, DicomFileName(path), &header) || header.rows < 1 ||
        header.columns < 1 || header.series_uid.empty())
      continue;
    // operator[] creates an empty entry for a new UID; its empty file list marks it as not yet
    // filled.
    DicomSeriesEntry& e = by_uid[header.series_uid];
    if (e.files.empty()) {
      e.folder = folder;
      e.uid = header.series_uid;
      e.description = header.series_description;
      e.number = header.series_number;
      e.modality = header.modality;
      e.rows = header.rows;
      e.columns = header.columns;
    }
    e.files.push_back(path);
    // A file that lists no slices still counts as one, so a single-frame file adds 1 and a
    // 20-frame file adds 20.
    e.slice_count += std::max<int>(1, header.slices.size());
  }
  if (by_uid.empty()) return RefuseDicom(folder + " holds no DICOM image series");
  std::vector<DicomSeriesEntry> listed;
  for (auto& [uid, entry] : by_uid) listed.push_back(std::move(entry));
  // The map already yields entries in UID order, and stable_sort keeps that order among equal
  // Series Numbers; unnumbered series trail.
  std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
    return SortNumber(a) < SortNumber(b);
  });
  *series = std::move(listed);
  return ReadStatus::Ok();
}

ReadStatus FindDicomSeriesOfFile(const std::string& path, DicomSeriesEntry* series,
                                 int* series_in_folder) {
  DicomFileHeader header;
  if (!ReadDicomFileHeader(path, DicomFileName(path), &header) || header.rows < 1 ||
      header.columns < 1 || header.series_uid.empty())
    return RefuseDicom(path + " is not a DICOM image file");
  std::vector<DicomSeriesEntry> listed;
  const ReadStatus status = ListDicomSeries(FolderOf(path), &listed);
  if (!status.ok()) return status;
  for (const DicomSeriesEntry& e : listed) {
    if (e.uid != header.series_uid) continue;
    // The chosen file must be one of the series' files, not a namesake elsewhere.
    for (const std::string& file : e.files) {
      if (IsSameFile(file.c_str(), path.c_str())) {
        *series = e;
        *series_in_folder = static_cast<int>(listed.size());
        return ReadStatus::Ok();
      }
    }
  }
  // Reached when no listed series has the header's UID, or none of its files is the same file as
  // path.
  return RefuseDicom(path + " is not a DICOM image file");
}

ReadStatus FindDicomSeriesOfPath(const std::string& path, DicomSeriesEntry* series,
                                 int* series_in_folder) {
  std::error_code error;
  // is_directory returns false when it fails, so a missing path goes to the file branch and is
  // refused there.
  if (!std::filesystem::is_directory(path, error))
    return FindDicomSeriesOfFile(path, series, series_in_folder);
  std::vector<DicomSeriesEntry> listed;
  const ReadStatus status = ListDicomSeries(path, &listed);
  if (!status.ok()) return status;
  // ListDicomSeries refuses a folder with no series, so past this check listed holds exactly one
  // entry.
  if (listed.size() > 1)
    return RefuseDicom(path + " holds " + std::to_string(listed.size()) +
                       " image series; open a file of the one to mark");
  *series = listed[0];
  *series_in_folder = 1;
  return status;
}
