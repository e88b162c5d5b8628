#include "msp/msp_run.h"

#include <algorithm>
#include <map>
#include <string>

#include "msp/marking_comparison.h"
#include "msp/marking_planes.h"
#include "msp/pair_list.h"
#include "msp/report_format.h"
#include "msp/command_volume.h"

namespace {

class Run {
 public:
  Run(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  // Reports a failure and keeps the largest status.
  void Fail(const ReadStatus& status) {
    std::fprintf(err_, "dorvane-msp: %s\n", status.message.c_str());
    std::fflush(err_);
    status_ = std::max(status_, status.exit_status);
  }

  void Print(const std::string& text) {
    if (std::fputs(text.c_str(), out_) == EOF) output_failed_ = true;
  }

  // The volume at `path`, read once however many pairs name it; null when it is refused.
  const VolumeGeometry* Volume(const std::string& path) {
    auto known = volumes_.find(path);
    if (known == volumes_.end()) {
      VolumeGeometry geometry;
      const ReadStatus status = ReadCommandVolume(path, &geometry);
      known = volumes_.emplace(path, KnownVolume{status, geometry}).first;
    }
    if (!known->second.status.ok()) {
      Fail(known->second.status);
      return nullptr;
    }
    return &known->second.geometry;
  }

  int Finish() {
    if (std::fflush(out_) != 0 || std::ferror(out_) || output_failed_) {
      std::fprintf(err_, "dorvane-msp: the output could not be written\n");
      status_ = std::max(status_, kMspOutputFailed);
    }
    return status_;
  }

 private:
  struct KnownVolume {
    ReadStatus status;
    VolumeGeometry geometry;  // meaningful when status is ok
  };

  std::FILE* out_;
  std::FILE* err_;
  int status_ = kMspDone;
  bool output_failed_ = false;
  std::map<std::string, KnownVolume> volumes_;
};

int RunFit(const MspCommand& command, Run& run) {
  const VolumeGeometry* volume = nullptr;
  if (!command.volume.empty()) {
    volume = run.Volume(command.volume);
    if (volume == nullptr) return run.Finish();
  }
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

int RunCompare(const MspCommand& command, Run& run) {
  std::vector<ComparedPair> pairs;
  for (size_t i = 0; i + 1 < command.files.size(); i += 2) {
    pairs.push_back(ComparedPair{command.files[i], command.files[i + 1], ""});
  }
  if (!command.pair_list.empty()) {
    const ReadStatus status = ReadPairList(command.pair_list, &pairs);
    if (!status.ok()) {
      run.Fail(status);
      return run.Finish();
    }
  }
  if (!command.volume.empty() && run.Volume(command.volume) == nullptr) return run.Finish();
  if (command.csv) run.Print(ComparisonCsvHeader());
  for (const ComparedPair& pair : pairs) {
    const std::string& volume_path = pair.volume.empty() ? command.volume : pair.volume;
    const VolumeGeometry* volume = nullptr;
    if (!volume_path.empty()) {
      volume = run.Volume(volume_path);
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
  Run run(out, err);
  return command.kind == MspCommandKind::kFit ? RunFit(command, run) : RunCompare(command, run);
}
