/*
 * Runs the agree command. It first checks the folders and the optional volume root, then collects
 * each folder's point files and pairs them by relative path. Each point file is measured with a
 * volume's geometry when one is found and read, otherwise in voxels with the reason recorded.
 * Failures go to output.Fail as they arise without stopping the run. Per-volume text or CSV lines
 * are printed as each file is done, the summary only at the end, and Finish gives the exit status.
 */
#include "msp/agree_run.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "msp/agreement_report.h"
#include "msp/command_volume.h"
#include "msp/compared_folders.h"
#include "msp/exit_status.h"
#include "msp/marked_folder.h"
#include "msp/study_volume.h"

namespace fs = std::filesystem;

int RunAgree(const MspCommand& command, CommandOutput& output) {
  std::vector<RaterFolder> folders;
  const std::string problem = FoldersOf(command.files, &folders);
  if (!problem.empty()) {
    output.Fail({kMspWrongArguments, problem});
    return output.Finish();
  }
  std::error_code error;
  if (!command.volume_root.empty() && !fs::is_directory(command.volume_root, error)) {
    output.Fail({kMspVolumeRefused, command.volume_root + ": not a folder (--volume-root)"});
    return output.Finish();
  }

  std::vector<std::vector<std::string>> found;
  for (const RaterFolder& folder : folders) {
    FolderPointFiles files;
    const ReadStatus status = FindPointFiles(folder.path, &files);
    // A folder's failure and its skipped files are recorded, but its list still enters `found`.
    // That keeps `found` in the same order as `folders`, which MarkedByFolder's flags follow.
    if (!status.ok()) output.Fail(status);
    for (const ReadStatus& skipped : files.skipped) output.Fail(skipped);
    found.push_back(files.relative);
  }
  const std::map<std::string, std::vector<bool>> marked = MarkedByFolder(found);
  bool any_pair = false;
  for (const auto& entry : marked) any_pair |= MarkedTwice(entry.second);
  if (!any_pair) {
    output.Fail({kMspPointFileRefused, "nothing compared: no point file is in two of the folders"});
    return output.Finish();
  }

  const std::vector<std::string> roots = VolumeRoots(command, folders);
  std::vector<PairMeasurements> measurements;
  if (command.csv) output.Print(AgreementCsvHeader());
  for (const auto& [point_file, by] : marked) {
    VolumeAgreement agreement;
    if (!MarkedTwice(by)) {
      // A file marked in fewer than two folders has no pair to measure, so no volume is looked up
      // and it is measured without geometry.
      agreement = MeasureVolumeAgreement(folders, point_file, by, "", nullptr);
    } else {
      const StudyVolume volume = FindStudyVolume(roots, point_file);
      VolumeGeometry geometry;
      ReadStatus status = ReadStatus::Ok();
      if (!volume.path.empty()) status = ReadCommandVolume(volume.path, &geometry);
      if (!status.ok()) output.Fail(status);
      // Not a failure, but the CSV would not show why this volume is measured in voxels.
      if (!volume.problem.empty()) output.Tell(point_file + ": " + volume.problem);
      // Geometry is passed only when a volume path exists and its read succeeded. Otherwise the
      // distances stay in voxels.
      const bool usable = !volume.path.empty() && status.ok();
      agreement = MeasureVolumeAgreement(folders, point_file, by, volume.path,
                                         usable ? &geometry : nullptr);
      if (!usable) {
        // The reason prefers the lookup's own problem, then a missing volume, then a refused read.
        agreement.in_voxels_because = !volume.problem.empty() ? volume.problem
                                      : volume.path.empty()   ? "no volume found"
                                                            : "volume " + volume.path + " refused";
      }
    }
    for (const ReadStatus& refusal : agreement.refusals) {
      if (!refusal.ok()) output.Fail(refusal);
    }
    AddMeasurements(agreement, &measurements);
    if (command.csv) {
      output.Print(AgreementCsvLines(agreement, folders));
    } else if (MarkedTwice(by)) {
      output.Print(AgreementVolumeText(agreement, folders));
    }
  }
  if (!command.csv) output.Print(AgreementSummaryText(folders, measurements, marked));
  return output.Finish();
}
