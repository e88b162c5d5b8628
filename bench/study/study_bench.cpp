// Speed of listing a study of 5,000 volumes, as the study window lists it, against a bare
// recursive walk of the same folder tree in the same run. The volumes are a few bytes each: the
// list goes by names and never reads voxels. A third of them have this rater's marks (point file
// and sidecar), some of them proposals, so that reading each volume's state is measured too.
//   study_bench [benchmark options]
// The tree is written into a fresh temporary folder, which is removed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_run.h"
#include "fastest_reporter.h"
#include "marking/study/study_session.h"

namespace fs = std::filesystem;

namespace {

constexpr int kVolumes = 5000;

std::string g_root;

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// sub-0001 ... sub-5000, each with its T1w image and a sidecar of the raw data.
bool WriteStudy() {
  if (!WriteFile(g_root + "/dataset_description.json", "{}")) return false;
  const StudyPlace place{g_root, "bench", ""};
  for (int i = 1; i <= kVolumes; ++i) {
    char subject[16];
    std::snprintf(subject, sizeof subject, "sub-%04d", i);
    const std::string relative = std::string(subject) + "/anat/" + subject + "_T1w.nii.gz";
    const std::string volume = g_root + "/" + relative;
    std::error_code error;
    fs::create_directories(fs::path(volume).parent_path(), error);
    if (error || !WriteFile(volume, "not voxels") ||
        !WriteFile(g_root + "/" + subject + "/anat/" + subject + "_T1w.json", "{}"))
      return false;
    if (i % 3 != 0) continue;
    const std::string point_file =
        PlaceOfMarks(VolumeReferenceOfPath(volume, SeriesLookup::kByName), MarksInStudy(place))
            .point_file;
    fs::create_directories(fs::path(point_file).parent_path(), error);
    MarkingSidecar sidecar;
    sidecar.rater = "bench";
    sidecar.saved_at = "2026-12-17T12:00:00Z";
    sidecar.proposal = i % 2 == 0;
    if (error || !WriteFile(point_file, "1\n0 1 2 \t 3 1 2\n") ||
        !WriteFile(SidecarOf(point_file), FormatSidecar(sidecar)))
      return false;
  }
  return true;
}

// Baseline: every entry of the tree visited once, nothing else.
void BM_WalkTree(benchmark::State& state) {
  for (auto _ : state) {
    size_t entries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(g_root)) {
      benchmark::DoNotOptimize(entry.path().c_str());
      ++entries;
    }
    benchmark::DoNotOptimize(entries);
  }
}

// The volumes alone, in the list's order.
void BM_ListVolumes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ListStudyVolumes(g_root).size());
}

// What opening the study does: the list and every volume's state for the rater.
void BM_ListWithStates(benchmark::State& state) {
  for (auto _ : state) {
    StudySession session;
    session.place = StudyPlace{g_root, "bench", ""};
    session.List();
    benchmark::DoNotOptimize(session.marks.data());
  }
}

// What the study window does every second: every volume's state read again, nothing changed.
void BM_RereadStates(benchmark::State& state) {
  StudySession session;
  session.place = StudyPlace{g_root, "bench", ""};
  session.List();
  for (auto _ : state) benchmark::DoNotOptimize(session.RefreshAllMarks());
}

BENCHMARK(BM_WalkTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ListVolumes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ListWithStates)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_RereadStates)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

class SummaryReporter : public FastestReporter {
 public:
  void PrintSummary() const {
    const std::string base = "BM_WalkTree";
    if (!Has(base)) return;
    std::printf("\nA study of %d volumes (fastest repetition):\n", kVolumes);
    std::printf("  %-36s %8.1f ms\n", "walking the folder tree alone", Fastest(base) * 1e3);
    Line("listing the volumes", "BM_ListVolumes", base);
    Line("listing with each volume's state", "BM_ListWithStates", base);
    Line("each state read again (every second)", "BM_RereadStates", base);
  }

 private:
  void Line(const char* what, const std::string& op, const std::string& base) const {
    if (!Has(op)) return;
    std::printf("  %-36s %8.1f ms  = %5.2f x walking the tree\n", what, Fastest(op) * 1e3,
                Fastest(op) / Fastest(base));
  }
};

}  // namespace

int main(int argc, char** argv) {
  const BenchFolder folder("study_bench");
  if (folder.path().empty()) return 1;
  g_root = folder.path();
  if (!WriteStudy()) {
    std::fprintf(stderr, "study_bench: cannot write the study in %s\n", g_root.c_str());
    return 1;
  }
  SummaryReporter reporter;
  return RunBenchmarksWithSummary(&argc, argv, &reporter);
}
