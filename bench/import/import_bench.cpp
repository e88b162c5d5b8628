// Speed of the Analyze import on a 256^3 16-bit volume, against copying the same image file
// (reading its bytes and writing them into a new file) in the same run. The ratio at the end is
// the figure to read on a noisy machine; the goal is at most 2.
//   import_bench [benchmark options]   speed, then the ratio summary
//   import_bench --peak-memory         growth of the peak resident set during one conversion
// The volumes are written into a fresh temporary folder, which is removed at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analyze_volume_header.h"
#include "bench_run.h"
#include "fastest_reporter.h"
#include "import/analyze.h"

namespace {

constexpr int kSide = 256;
constexpr long kImageBytes = 2L * kSide * kSide * kSide;

std::string g_dir;

std::string PathIn(const char* name) {
  return g_dir + "/" + name;
}

// A side^3 pair of signed 16-bit samples in the given byte order, written a row at a time so
// that writing it leaves no large allocation behind.
bool WritePair(const char* stem, int big_endian, int side = kSide) {
  if (!WriteSigned16AnalyzeHeader(PathIn(stem) + ".hdr", side, side, side, big_endian)) {
    return false;
  }

  FILE* img = std::fopen((PathIn(stem) + ".img").c_str(), "wb");
  if (img == nullptr) return false;
  unsigned char row[2 * kSide];
  for (int r = 0; r < side * side; ++r) {
    for (int x = 0; x < side; ++x) {
      const int v = (x * 7 + r * 13) & 0x7FFF;
      row[2 * x + (big_endian ? 1 : 0)] = static_cast<unsigned char>(v);
      row[2 * x + (big_endian ? 0 : 1)] = static_cast<unsigned char>(v >> 8);
    }
    if (std::fwrite(row, 2, side, img) != static_cast<size_t>(side)) break;
  }
  return std::fclose(img) == 0;
}

void CopyFile(const std::string& from, const std::string& to, std::vector<unsigned char>& buffer) {
  FILE* in = std::fopen(from.c_str(), "rb");
  FILE* out = std::fopen(to.c_str(), "wb");
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
    std::fwrite(buffer.data(), 1, n, out);
  std::fclose(in);
  std::fclose(out);
}

void BM_CopyImageFile(benchmark::State& state) {
  std::vector<unsigned char> buffer(1 << 20);
  for (auto _ : state) CopyFile(PathIn("le.img"), PathIn("copy.img"), buffer);
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}
BENCHMARK(BM_CopyImageFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void Convert(benchmark::State& state, const char* header, int bits) {
  const std::string header_path = PathIn(header);
  const std::string out_path = PathIn("out.scn");
  for (auto _ : state) read_analyze(header_path.c_str(), out_path.c_str(), bits);
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void BM_ConvertLittleEndianTo16(benchmark::State& state) {
  Convert(state, "le.hdr", 16);
}
BENCHMARK(BM_ConvertLittleEndianTo16)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_ConvertBigEndianTo16(benchmark::State& state) {
  Convert(state, "be.hdr", 16);
}
BENCHMARK(BM_ConvertBigEndianTo16)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// Not the goal's case, but the one where every sample is rewritten without a byte reversal.
void BM_ConvertLittleEndianTo8(benchmark::State& state) {
  Convert(state, "le.hdr", 8);
}
BENCHMARK(BM_ConvertLittleEndianTo8)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The ratio lines printed after the console report.
class SummaryReporter : public FastestReporter {
 public:
  void PrintSummary() const {
    std::printf("\nRatios against copying the image file in this run (fastest repetition):\n");
    Line("little-endian to 16", "BM_ConvertLittleEndianTo16");
    Line("big-endian to 16", "BM_ConvertBigEndianTo16");
    Line("little-endian to 8", "BM_ConvertLittleEndianTo8");
  }

 private:
  void Line(const char* what, const std::string& op) const {
    const std::string base = "BM_CopyImageFile";
    if (!Has(op) || !Has(base)) return;
    const double ratio = Fastest(op) / Fastest(base);
    std::printf("  %-20s %8.2f ms vs copy %8.2f ms  ratio %5.2f  (goal <= 2.0: %s)\n", what,
                Fastest(op) * 1e3, Fastest(base) * 1e3, ratio, ratio <= 2.0 ? "met" : "MISSED");
  }
};

double PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);  // kilobytes on Linux
}

int RunPeakMemory() {
  // A first, tiny conversion brings the code and the C library's buffers in, so that the growth
  // below is the conversion's own.
  if (!WritePair("tiny", 1, 2)) return 1;
  read_analyze(PathIn("tiny.hdr").c_str(), PathIn("out.scn").c_str(), 16);
  const double before = PeakResidentKiB();
  read_analyze(PathIn("be.hdr").c_str(), PathIn("out.scn").c_str(), 16);
  const double after = PeakResidentKiB();
  const double slice_kib = 4.0 * kSide * kSide / 1024;
  std::printf("Analyze import 256^3 16-bit, peak memory\n");
  std::printf("  peak RSS before %.0f KiB, after %.0f KiB, growth %.0f KiB\n", before, after,
              after - before);
  std::printf(
      "  one slice of 32-bit samples %.0f KiB; growth / slice = %.2f; image file %.0f KiB\n",
      slice_kib, (after - before) / slice_kib, kImageBytes / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool peak_memory = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--peak-memory") == 0) peak_memory = true;
  }
  const BenchFolder folder("import_bench");
  if (folder.path().empty()) return 1;
  g_dir = folder.path();
  if (!WritePair("le", 0) || !WritePair("be", 1)) {
    std::fprintf(stderr, "import_bench: cannot write the test volumes in %s\n", g_dir.c_str());
    return 1;
  }
  if (peak_memory) return RunPeakMemory();
  SummaryReporter reporter;
  return RunBenchmarksWithSummary(&argc, argv, &reporter);
}
