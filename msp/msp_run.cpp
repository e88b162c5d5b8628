/*
 * Dispatches a parsed command to its run, every run sharing one CommandOutput so that failures add
 * up to a single exit status. Fit and compare go on past a refused file or pair, reporting it and
 * printing the rest, and read each volume once through a cache that also remembers refusals.
 */
#include "msp/msp_run.h"

#include <map>
#include <string>

#include "msp/agree_run.h"
#include "msp/align_run.h"
#include "msp/command_output.h"
#include "msp/marking_comparison.h"
#include "msp/marking_planes.h"
#include "msp/pair_list.h"
#include "msp/propose_run.h"
#include "msp/report_run.h"
#include "msp/report_format.h"
#include "msp/command_volume.h"

namespace {

// The volumes of a run, each read once however many pairs name it.
class VolumeCache {
 public:
  // The volume at `path`; null, its refusal reported on `output`, when it cannot be used.
  const VolumeGeometry* Volume(const std::string& path, CommandOutput& output) {
    auto known = volumes_.find(path);
    if (known == volumes_.end()) {
      VolumeGeometry geometry;
      const ReadStatus status = ReadCommandVolume(path, &geometry);
      // The refusal is cached as well, so a bad volume is read once but reported again for each
      // pair that names it.
      known = volumes_.emplace(path, KnownVolume{status, geometry}).first;
    }
    if (!known->second.status.ok()) {
      output.Fail(known->second.status);
      return nullptr;
    }
    return &known->second.geometry;
  }

 private:
  struct KnownVolume {
    ReadStatus status;
    VolumeGeometry geometry;  // meaningful when status is ok
  };

  std::map<std::string, KnownVolume> volumes_;
};

int RunFit(const MspCommand& command, CommandOutput& run) {
  VolumeCache volumes;
  const VolumeGeometry* volume = nullptr;
  if (!command.volume.empty()) {
    volume = volumes.Volume(command.volume, run);
    // A refused --volume ends fit before any output, since no file could then be measured in
    // millimetres as asked.
    if (volume == nullptr) return run.Finish();
  }
  // The CSV header is printed even when every file is then refused.
  if (command.csv) run.Print(FitCsvHeader());
  for (const std::string& path : command.files) {
    MarkingPlanes planes;
    const ReadStatus status = FitMarkingPlanes(path, volume, &planes);
    if (!status.ok()) {
      run.Fail(status);
      continue;
    }
    run.Print(command.csv ? FitCsvLine(path, planes) : FitReportText(path, planes));
  }
  return run.Finish();
}

int RunCompare(const MspCommand& command, CommandOutput& run) {
  VolumeCache volumes;
  std::vector<ComparedPair> pairs;
  // Files are taken two at a time; an odd last file forms no pair here.
  for (size_t i = 0; i + 1 < command.files.size(); i += 2) {
    pairs.push_back(ComparedPair{command.files[i], command.files[i + 1], ""});
  }
  if (!command.pair_list.empty()) {
    // A malformed line is told and the other pairs are still compared, as fit goes on past a
    // bad file; an unreadable list leaves only the command line's pairs.
    std::vector<ReadStatus> refused;
    ReadPairList(command.pair_list, &pairs, &refused);
    for (const ReadStatus& status : refused) run.Fail(status);
  }
  // The --volume is checked before any pair, so a refused default volume ends the run with no
  // output.
  if (!command.volume.empty() && volumes.Volume(command.volume, run) == nullptr)
    return run.Finish();
  if (command.csv) run.Print(ComparisonCsvHeader());
  for (const ComparedPair& pair : pairs) {
    // A pair's own volume from the list overrides --volume; with neither, the pair is compared in
    // voxels.
    const std::string& volume_path = pair.volume.empty() ? command.volume : pair.volume;
    const VolumeGeometry* volume = nullptr;
    if (!volume_path.empty()) {
      volume = volumes.Volume(volume_path, run);
      // A refused pair volume skips only that pair.
      if (volume == nullptr) continue;
    }
    MarkingComparison comparison;
    const ReadStatus status = CompareMarkings(pair.first, pair.second, volume, &comparison);
    if (!status.ok()) {
      run.Fail(status);
      continue;
    }
    run.Print(command.csv ? ComparisonCsvLine(pair.first, pair.second, comparison)
                          : ComparisonReportText(pair.first, pair.second, comparison));
  }
  return run.Finish();
}

}  // namespace

int RunMspCommand(const MspCommand& command, std::FILE* out, std::FILE* err) {
  CommandOutput run(out, err);
  switch (command.kind) {
    case MspCommandKind::kFit:
      return RunFit(command, run);
    case MspCommandKind::kCompare:
      return RunCompare(command, run);
    case MspCommandKind::kAgree:
      return RunAgree(command, run);
    case MspCommandKind::kReport:
      return RunReport(command, run);
    case MspCommandKind::kAlign:
      return RunAlign(command, run);
    default:
      // kPropose reaches RunPropose through the default, as would help and version if they were
      // passed here.
      return RunPropose(command, run);
  }
}
