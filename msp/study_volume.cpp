#include "msp/study_volume.h"

#include <filesystem>
#include <system_error>

#include "import/dicom_apart.h"
#include "import/volume_kind.h"
#include "marking/place/marks_place.h"
#include "msp/marked_folder.h"

namespace fs = std::filesystem;

std::string StudyRootOf(const std::string& folder) {
  const std::string root = StudyRootOfRaterFolder(NamedFolder(folder));
  std::error_code error;
  return !root.empty() && fs::is_directory(root, error) ? root : "";
}

namespace {

// The path that opens `candidate` below `root` when that volume is there: a regular file
// (perhaps through a symbolic link, as in annexed datasets) of a kind the command reads, a
// folder of DICOM files, or for one of several series a file of that series. "" when it is not.
std::string PathThere(const std::string& root, const VolumeReference& candidate) {
  const std::string path = root == "." ? candidate.path : (fs::path(root) / candidate.path).string();
  std::error_code error;
  if (candidate.kind != VolumeKind::kDicom)
    return fs::is_regular_file(path, error) && VolumeKindOf(path) != VolumeKind::kUnknown ? path
                                                                                          : "";
  if (!fs::is_directory(path, error) || VolumeKindOf(path) != VolumeKind::kDicom) return "";
  if (candidate.series_in_folder < 2) return path;
  std::vector<DicomSeriesEntry> listed;
  if (!ListDicomSeriesApart(path, &listed).ok() || listed.size() < 2) return "";
  // The series whose point file the candidate's is, as the rule names it.
  const std::string wanted = PlaceOfMarks(candidate, MarksBesideVolume()).point_file;
  for (const DicomSeriesEntry& series : listed) {
    VolumeReference one = VolumeReferenceOfSeries(series.files.front(), series,
                                                  static_cast<int>(listed.size()));
    one.series_folder = candidate.series_folder;
    if (PlaceOfMarks(one, MarksBesideVolume()).point_file == wanted) return series.files.front();
  }
  return "";
}

}  // namespace

StudyVolume FindStudyVolume(const std::vector<std::string>& roots, const std::string& relative) {
  StudyVolume found;
  for (const std::string& root : roots) {
    std::vector<std::string> there;
    for (const VolumeReference& candidate : VolumesOfPointFile(relative)) {
      const std::string path = PathThere(root, candidate);
      if (!path.empty()) there.push_back(path);
    }
    if (there.empty()) continue;
    if (there.size() == 1) {
      found.path = there.front();
    } else {
      found.problem = "several volumes have this point file:";
      for (const std::string& path : there) found.problem += " " + path;
    }
    return found;
  }
  return found;
}
