// Speed of dorvane-msp's compare on a study of 1,000 pairs of 20-slice point files, against
// reading the same two files of every pair alone, in the same run. The ratio at the end is the
// figure to read: what fitting and comparing adds to reading the files.
//   msp_bench [benchmark options]
// The point files are written into a fresh temporary folder, which is removed at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "marking/points/point_file_read.h"
#include "bench_run.h"
#include "fastest_reporter.h"
#include "msp/marking_comparison.h"
#include "msp/msp_run.h"

namespace {

constexpr int kPairs = 1000;
constexpr int kSlices = 20;

std::string g_dir;
std::vector<std::string> g_first, g_second;

// Two experts' markings of one volume of 256 x 180 x 256 voxels: slightly different planes near
// z = 128, each end point off by up to a voxel.
bool WriteStudy() {
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> tilt(-0.05, 0.05), offset(120, 136), off(-1, 1);
  for (int pair = 0; pair < kPairs; ++pair) {
    for (int expert = 0; expert < 2; ++expert) {
      const double a = tilt(random), b = tilt(random), c = offset(random);
      const std::string path =
          g_dir + "/p" + std::to_string(pair) + (expert == 0 ? "_a" : "_b") + "_msp.txt";
      FILE* fp = std::fopen(path.c_str(), "w");
      if (fp == nullptr) return false;
      std::fprintf(fp, "%d\n", kSlices);
      for (int s = 0; s < kSlices; ++s) {
        const double y = 20 + 7.0 * s;
        std::fprintf(fp, "%f %f %f \t %f %f %f\n", 0.0, y, std::round(c + b * y + off(random)),
                     255.0, y, std::round(c + a * 255 + b * y + off(random)));
      }
      if (std::fclose(fp) != 0) return false;
      (expert == 0 ? g_first : g_second).push_back(path);
    }
  }
  return true;
}

// Baseline: reading both point files of every pair, nothing else.
void BM_ReadPairs(benchmark::State& state) {
  std::vector<PointFileLine> lines;
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      ReadPointFile(g_first[i], &lines);
      benchmark::DoNotOptimize(lines.data());
      ReadPointFile(g_second[i], &lines);
      benchmark::DoNotOptimize(lines.data());
    }
  }
}

// Reading, fitting and comparing every pair, in voxels (no volume).
void BM_ComparePairs(benchmark::State& state) {
  MarkingComparison comparison;
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      CompareMarkings(g_first[i], g_second[i], nullptr, &comparison);
      benchmark::DoNotOptimize(comparison.angle_degrees);
    }
  }
}

// The same in millimetres, for a volume of anisotropic voxels (its geometry already known).
void BM_ComparePairsInMillimetres(benchmark::State& state) {
  const VolumeGeometry volume = GridGeometry(256, 180, 256, 0.9375, 1.5, 0.9375);
  MarkingComparison comparison;
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      CompareMarkings(g_first[i], g_second[i], &volume, &comparison);
      benchmark::DoNotOptimize(comparison.angle_degrees);
    }
  }
}

// The whole command, as `dorvane-msp compare ... --csv > /dev/null` runs it.
void BM_CompareCommandCsv(benchmark::State& state) {
  MspCommand command;
  command.kind = MspCommandKind::kCompare;
  command.csv = true;
  for (int i = 0; i < kPairs; ++i)
    command.files.insert(command.files.end(), {g_first[i], g_second[i]});
  FILE* out = std::fopen("/dev/null", "w");
  for (auto _ : state) benchmark::DoNotOptimize(RunMspCommand(command, out, stderr));
  std::fclose(out);
}

BENCHMARK(BM_ReadPairs)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ComparePairs)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ComparePairsInMillimetres)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);
BENCHMARK(BM_CompareCommandCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

class SummaryReporter : public FastestReporter {
 public:
  void PrintSummary() const {
    const std::string base = "BM_ReadPairs";
    if (!Has(base)) return;
    std::printf("\n%d pairs of %d-slice point files (fastest repetition):\n", kPairs, kSlices);
    std::printf("  reading the two files alone      %7.1f us per pair\n",
                Fastest(base) / kPairs * 1e6);
    Line("compare in voxels", "BM_ComparePairs", base);
    Line("compare in millimetres", "BM_ComparePairsInMillimetres", base);
    Line("the command, CSV to /dev/null", "BM_CompareCommandCsv", base);
  }

 private:
  void Line(const char* what, const std::string& op, const std::string& base) const {
    if (!Has(op)) return;
    std::printf("  %-32s %7.1f us per pair  = %5.2f x reading the two files\n", what,
                Fastest(op) / kPairs * 1e6, Fastest(op) / Fastest(base));
  }
};

}  // namespace

int main(int argc, char** argv) {
  const BenchFolder folder("msp_bench");
  if (folder.path().empty()) return 1;
  g_dir = folder.path();
  if (!WriteStudy()) {
    std::fprintf(stderr, "msp_bench: cannot write the point files in %s\n", g_dir.c_str());
    return 1;
  }
  SummaryReporter reporter;
  return RunBenchmarksWithSummary(&argc, argv, &reporter);
}
