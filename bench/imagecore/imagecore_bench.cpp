// Speed of the image core's heavy operations on a 256^3 volume, each against a baseline that does
// the unavoidable part of the same work (fresh arrays included) in the same run. The summary at
// the end prints the ratios, which are the figures to read on a noisy machine.
//
//   imagecore_bench [benchmark options]   speed, then the ratio summary
//   imagecore_bench --peak-memory         peak resident memory of AxialToSagittal
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_run.h"
#include "fastest_reporter.h"
#include "imagecore/intensity.h"
#include "imagecore/scene.h"
#include "imagecore/scn_file.h"
#include "imagecore/slicing.h"
#include "peak_memory.h"

namespace {

constexpr int kSide = 256;
constexpr int kVoxels = kSide * kSide * kSide;

// A 12-bit volume, as an MRI scanner stores it in 16-bit samples.
Scene* SharedVolume() {
  static Scene* volume = [] {
    Scene* s = CreateScene(kSide, kSide, kSide);
    uint32_t state = 12345;
    for (int i = 0; i < kVoxels; ++i) {
      state = state * 1664525u + 1013904223u;
      s->data[i] = static_cast<int>(state >> 20);  // 0..4095
    }
    return s;
  }();
  return volume;
}

// The volume written once as a 16-bit SCN file in a private temporary directory.
struct ScnFile {
  BenchFolder folder{"imagecore_bench"};
  std::string path;
  long data_offset = 0;
  ScnFile() {
    if (folder.path().empty()) std::abort();
    path = folder.path() + "/volume.scn";
    WriteScene(SharedVolume(), path.c_str());
    FILE* fp = std::fopen(path.c_str(), "rb");
    std::fseek(fp, 0, SEEK_END);
    data_offset = std::ftell(fp) - 2L * kVoxels;
    std::fclose(fp);
  }
};

ScnFile& SharedFile() {
  static ScnFile file;
  return file;
}

int* FreshIntArray() {
  return static_cast<int*>(std::malloc(sizeof(int) * kVoxels));
}

// --- ReadScene of a 16-bit file --------------------------------------------------------------

void BM_ReadScene16(benchmark::State& state) {
  const std::string& path = SharedFile().path;
  for (auto _ : state) {
    Scene* scene = ReadScene(path.c_str());
    benchmark::DoNotOptimize(scene->data);
    DestroyScene(scene);
  }
}
BENCHMARK(BM_ReadScene16)->Unit(benchmark::kMillisecond);

// The same fresh arrays as the reader (the voxel array and one 16-bit buffer), with the file's
// samples read into the buffer and every voxel page written once, as any reader must.
void BM_ReadBaseline(benchmark::State& state) {
  const ScnFile& file = SharedFile();
  for (auto _ : state) {
    int* voxels = AllocIntArray(kVoxels);
    unsigned short* samples = AllocUShortArray(kVoxels);
    FILE* fp = std::fopen(file.path.c_str(), "rb");
    std::fseek(fp, file.data_offset, SEEK_SET);
    benchmark::DoNotOptimize(std::fread(samples, 2, kVoxels, fp));
    std::fclose(fp);
    std::memset(voxels, 0xFF, sizeof(int) * kVoxels);
    benchmark::DoNotOptimize(voxels);
    std::free(samples);
    std::free(voxels);
  }
}
BENCHMARK(BM_ReadBaseline)->Unit(benchmark::kMillisecond);

// The stricter floor: the file's samples read into a fresh 16-bit buffer, nothing more.
void BM_ReadBytesOnly(benchmark::State& state) {
  const ScnFile& file = SharedFile();
  for (auto _ : state) {
    unsigned short* samples = AllocUShortArray(kVoxels);
    FILE* fp = std::fopen(file.path.c_str(), "rb");
    std::fseek(fp, file.data_offset, SEEK_SET);
    benchmark::DoNotOptimize(std::fread(samples, 2, kVoxels, fp));
    std::fclose(fp);
    std::free(samples);
  }
}
BENCHMARK(BM_ReadBytesOnly)->Unit(benchmark::kMillisecond);

// --- Intensity ---------------------------------------------------------------------------------

void BM_LinearStretch3(benchmark::State& state) {
  Scene* volume = SharedVolume();
  for (auto _ : state) {
    Scene* out = LinearStretch3(volume, 0, 4095, 0, 255);
    benchmark::DoNotOptimize(out->data);
    DestroyScene(out);
  }
}
BENCHMARK(BM_LinearStretch3)->Unit(benchmark::kMillisecond);

void BM_MemcpyFresh(benchmark::State& state) {
  Scene* volume = SharedVolume();
  for (auto _ : state) {
    int* copy = FreshIntArray();
    std::memcpy(copy, volume->data, sizeof(int) * kVoxels);
    benchmark::DoNotOptimize(copy);
    std::free(copy);
  }
}
BENCHMARK(BM_MemcpyFresh)->Unit(benchmark::kMillisecond);

void BM_MaximumValue3(benchmark::State& state) {
  Scene* volume = SharedVolume();
  for (auto _ : state) benchmark::DoNotOptimize(MaximumValue3(volume));
}
BENCHMARK(BM_MaximumValue3)->Unit(benchmark::kMillisecond);

void BM_PlainSum(benchmark::State& state) {
  const int* data = SharedVolume()->data;
  for (auto _ : state) {
    unsigned sum = 0;  // wraps instead of overflowing, like any plain checksum
    for (int i = 0; i < kVoxels; ++i) sum += static_cast<unsigned>(data[i]);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainSum)->Unit(benchmark::kMillisecond);

// --- Reorientation -----------------------------------------------------------------------------

void BM_AxialToSagittal(benchmark::State& state) {
  Scene* volume = SharedVolume();
  for (auto _ : state) {
    Scene* out = AxialToSagittal(volume);
    benchmark::DoNotOptimize(out->data);
    DestroyScene(out);
  }
}
BENCHMARK(BM_AxialToSagittal)->Unit(benchmark::kMillisecond);

// --- Zoom on the redraw path -------------------------------------------------------------------

constexpr int kZoomedPixels = 512 * 512;

Image* SharedSlice() {
  static Image* slice = GetYSlice(SharedVolume(), kSide / 2);
  return slice;
}

void BM_Scale2(benchmark::State& state) {
  Image* slice = SharedSlice();
  for (auto _ : state) {
    Image* zoomed = Scale(slice, 2.0f, 2.0f);
    benchmark::DoNotOptimize(zoomed->data);
    DestroyImage(zoomed);
  }
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(kZoomedPixels) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Scale2)->Unit(benchmark::kMicrosecond);

void BM_CopyZoomedBytes(benchmark::State& state) {
  static int source[kZoomedPixels];
  for (auto _ : state) {
    int* copy = static_cast<int*>(std::malloc(sizeof source));
    std::memcpy(copy, source, sizeof source);
    benchmark::DoNotOptimize(copy);
    std::free(copy);
  }
}
BENCHMARK(BM_CopyZoomedBytes)->Unit(benchmark::kMicrosecond);

// --- Summary -----------------------------------------------------------------------------------

// The ratio lines printed after the console report.
class SummaryReporter : public FastestReporter {
 public:
  void PrintSummary() const {
    std::printf("\nRatios against baselines measured in this run (fastest repetition):\n");
    Line("ReadScene 16-bit", "BM_ReadScene16", "BM_ReadBaseline", "alloc+read+touch", 1.5);
    Line("ReadScene 16-bit", "BM_ReadScene16", "BM_ReadBytesOnly", "read into buffer only", 0);
    Line("LinearStretch3", "BM_LinearStretch3", "BM_MemcpyFresh", "memcpy, fresh array", 2.0);
    Line("MaximumValue3", "BM_MaximumValue3", "BM_PlainSum", "plain sum", 2.0);
    Line("AxialToSagittal", "BM_AxialToSagittal", "BM_MemcpyFresh", "memcpy, fresh array", 4.0);
    Line("Scale 256^2 by 2", "BM_Scale2", "BM_CopyZoomedBytes", "copy of output bytes", 0);
    if (Has("BM_Scale2")) {
      std::printf("  Scale: %.2f ns per output pixel\n",
                  Fastest("BM_Scale2") * 1e9 / kZoomedPixels);
    }
  }

 private:
  void Line(const char* what, const std::string& op, const std::string& base,
            const char* base_label, double goal) const {
    if (!Has(op) || !Has(base)) return;
    const double ratio = Fastest(op) / Fastest(base);
    std::printf("  %-18s %9.3f ms vs %-22s %9.3f ms  ratio %5.2f", what, Fastest(op) * 1e3,
                base_label, Fastest(base) * 1e3, ratio);
    if (goal > 0) std::printf("  (goal <= %.1f: %s)", goal, ratio <= goal ? "met" : "MISSED");
    std::printf("\n");
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--peak-memory") == 0) return RunAxialToSagittalPeakMemory();
  }
  SummaryReporter reporter;
  return RunBenchmarksWithSummary(&argc, argv, &reporter);
}
