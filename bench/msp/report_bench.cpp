// Speed of dorvane-msp report against opening the same volumes for marking, in the same run: a
// study of 5,000 small heads (as many volumes as the study benchmark lists) and one of 200
// real-size heads (256³), each marked by two raters. The figures to read are the report's time
// per volume against one open per volume (the goal: at most half an open added), and the cores
// its run kept busy (processor time over wall time).
//   report_bench [benchmark options]
// Each study's volumes are symbolic links to one phantom written once (as annexed datasets link
// theirs), so the disk holds one volume per study; its point files are written where the place
// rule puts them. Everything is in a fresh temporary folder, removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_run.h"
#include "fastest_reporter.h"
#include "marking/study/derivatives_layout.h"
#include "marking/open/volume_for_marking.h"
#include "marking/place/marks_place.h"
#include "msp/msp_run.h"
#include "samples/phantom.h"
#include "samples/phantom_files.h"

namespace fs = std::filesystem;

namespace {

struct BenchStudy {
  const char* name;
  int volumes;
  int size[3];
  const char* ending;
  std::string root;
  std::vector<std::string> paths;
};

BenchStudy g_small{"small", 5000, {64, 72, 56}, ".nii.gz", "", {}};
BenchStudy g_large{"large", 200, {256, 256, 256}, ".nii", "", {}};

// The phantom, its known marking for the raters A and B, and the study's links to it.
bool WriteStudy(const std::string& dir, BenchStudy* study) {
  study->root = dir + "/" + study->name;
  const std::string source = dir + "/" + study->name + "_head" + study->ending;
  Phantom phantom = MakeAxialPhantom(study->size[0], study->size[1], study->size[2], 7);
  bool ok = WriteNiftiPhantom(source, phantom.scene, kStoredLeftBackUp);
  OpenedVolume opened;
  ok = ok && ReadVolumeForMarking(source, nullptr, &opened).ok() && opened.orientation_given;
  const std::string marking = dir + "/" + study->name + "_head_msp.txt";
  ok = ok && WriteKnownMarking(marking, phantom.plane, opened.header_axes, phantom.scene);
  DestroyScene(phantom.scene);
  for (int i = 1; ok && i <= study->volumes; ++i) {
    char subject[16];
    std::snprintf(subject, sizeof subject, "sub-%04d", i);
    const std::string volume = study->root + "/" + subject + "/anat/" + subject + "_T1w" +
                               study->ending;
    ok = CreateParentFolders(volume).empty();
    std::error_code error;
    fs::create_symlink(source, volume, error);
    ok = ok && !error;
    for (const char* rater : {"A", "B"}) {
      const StudyPlace place{study->root, rater, ""};
      const std::string point_file =
          PlaceOfMarks(VolumeReferenceOfPath(volume, SeriesLookup::kByName), MarksInStudy(place))
              .point_file;
      ok = ok && CreateParentFolders(point_file).empty();
      fs::create_hard_link(marking, point_file, error);
      ok = ok && !error;
    }
    study->paths.push_back(volume);
  }
  return ok;
}

// Baseline: every volume of the study opened as the window opens it, one after another.
void OpenEvery(benchmark::State& state, const BenchStudy* study) {
  for (auto _ : state) {
    for (const std::string& path : study->paths) {
      OpenedVolume opened;
      benchmark::DoNotOptimize(ReadVolumeForMarking(path, nullptr, &opened).ok());
    }
  }
}

// The whole command, as `dorvane-msp report A B --out R > /dev/null` runs it.
void Report(benchmark::State& state, const BenchStudy* study) {
  MspCommand command;
  command.kind = MspCommandKind::kReport;
  command.files = {study->root + "/derivatives/dorvane-A", study->root + "/derivatives/dorvane-B"};
  command.report.out_dir = study->root + "/report";
  FILE* out = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    if (RunMspCommand(command, out, stderr) != kMspDone) state.SkipWithError("report failed");
  }
  std::fclose(out);
}

BENCHMARK_CAPTURE(OpenEvery, small, &g_small)->Unit(benchmark::kSecond)->UseRealTime()
    ->Iterations(1)->Repetitions(2)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Report, small, &g_small)->Unit(benchmark::kSecond)->UseRealTime()
    ->Iterations(1)->Repetitions(2)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(OpenEvery, large, &g_large)->Unit(benchmark::kSecond)->UseRealTime()
    ->Iterations(1)->Repetitions(2)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Report, large, &g_large)->Unit(benchmark::kSecond)->UseRealTime()
    ->Iterations(1)->Repetitions(2)->MeasureProcessCPUTime();

class SummaryReporter : public FastestReporter {
 public:
  void PrintSummary() const {
    std::printf("\nReport against one open per volume (fastest repetition; two raters each):\n");
    for (const BenchStudy* study : {&g_small, &g_large}) {
      const std::string open = std::string("OpenEvery/") + study->name;
      const std::string report = std::string("Report/") + study->name;
      if (!Has(open) || !Has(report)) continue;
      const double n = study->volumes;
      std::printf("  %d volumes of %dx%dx%d (%s)\n", study->volumes, study->size[0],
                  study->size[1], study->size[2], study->ending);
      std::printf("    open                %8.2f ms per volume\n", Fastest(open) / n * 1e3);
      std::printf("    report              %8.2f ms per volume = %4.2f x the open (adds %+.2f of "
                  "an open), %4.2f cores busy\n",
                  Fastest(report) / n * 1e3, Fastest(report) / Fastest(open),
                  Fastest(report) / Fastest(open) - 1, FastestCpu(report) / Fastest(report));
      std::printf("    report, processor   %8.2f ms per volume = %4.2f x the open's\n",
                  FastestCpu(report) / n * 1e3, FastestCpu(report) / FastestCpu(open));
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const BenchFolder folder("report_bench");
  if (folder.path().empty()) return 1;
  for (BenchStudy* study : {&g_small, &g_large}) {
    if (!WriteStudy(folder.path(), study)) {
      std::fprintf(stderr, "report_bench: cannot write the %s study in %s\n", study->name,
                   folder.path().c_str());
      return 1;
    }
  }
  SummaryReporter reporter;
  return RunBenchmarksWithSummary(&argc, argv, &reporter);
}
