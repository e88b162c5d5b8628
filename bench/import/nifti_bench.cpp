// Opening a 256^3 signed 16-bit NIfTI volume, as .nii and as .nii.gz, up to the first marked
// slice's picture (read, the 8-bit marked volume, the runs from the header's anatomy, the
// reference intensity and slice 0 through the display window), against reading the same file
// with the NIfTI library alone (header and all voxels) in the same run.
//   nifti_bench [benchmark options]   speed, then both ratios
//   nifti_bench --peak-memory          growth of the peak resident set over the idle process
// The volumes are written into a fresh temporary folder, which is removed at the end.
#include <benchmark/benchmark.h>
#include <nifti2_io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/marking/display_window.h"
#include "app/marking/marked_volume.h"
#include "app/marking/slice_set.h"
#include "app/open/stretched_read.h"
#include "bench_run.h"
#include "fastest_reporter.h"
#include "import/nifti_volume.h"
#include "peak_growth.h"
#include "samples/nifti_writer.h"

namespace {

constexpr int kSide = 256;
const char* const kNames[] = {"head.nii", "head.nii.gz"};

// The folder of the volumes, removed with them when the program ends.
const std::string& Folder() {
  static const BenchFolder folder("nifti_bench");
  if (folder.path().empty()) std::abort();
  return folder.path();
}

// Writes both files once: a smooth head-like signal with noise, stored left, back, up.
std::string VolumePath(int index) {
  static bool written = false;
  if (!written) {
    std::vector<double> values(static_cast<size_t>(kSide) * kSide * kSide);
    uint32_t state = 12345;
    size_t i = 0;
    for (int z = 0; z < kSide; ++z)
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          state = state * 1664525u + 1013904223u;
          values[i++] = ((x * 7 + y * 5 + z * 3) % 1800) + static_cast<int>(state >> 25);
        }
    NiftiFileContents contents;
    contents.size[0] = contents.size[1] = contents.size[2] = kSide;
    contents.values = values.data();
    const double affine[3][4] = {{-1, 0, 0, 128}, {0, -1, 0, 128}, {0, 0, 1, -128}};
    std::memcpy(contents.affine, affine, sizeof affine);
    for (const char* name : kNames)
      if (!WriteNiftiFile(Folder() + "/" + name, contents)) std::abort();
    written = true;
  }
  return Folder() + "/" + kNames[index];
}

// Everything the open does up to the first slice's picture, except the dialogs.
void OpenToFirstSlice(const std::string& path) {
  NiftiVolume nifti;
  if (!TryReadNifti(path.c_str(), &nifti).ok()) std::abort();
  MarkedVolume* volume = nullptr;
  if (!MarkedVolumeFromScene(nifti.scene, &volume).ok()) std::abort();
  DestroyScene(nifti.scene);
  SetMarkedSliceAxes(volume, SliceAxesFromAnatomy(nifti.anatomy));
  const DisplayWindow window = ComputeDisplayWindow(MarkedRobustMaximum(volume, 0.1), 0, 0);
  Image* first = StretchedMarkedSlice(volume, 0, window);
  benchmark::DoNotOptimize(first->data);
  DestroyImage(first);
  DestroyMarkedVolume(volume);
}

void LibraryRead(const std::string& path) {
  nifti_image* nim = nifti_image_read(path.c_str(), 1);
  if (nim == nullptr || nim->data == nullptr) std::abort();
  benchmark::DoNotOptimize(nim->data);
  nifti_image_free(nim);
}

void BM_LibraryRead(benchmark::State& state) {
  const std::string path = VolumePath(static_cast<int>(state.range(0)));
  for (auto _ : state) LibraryRead(path);
  state.SetLabel(kNames[state.range(0)]);
}

void BM_OpenToFirstSlice(benchmark::State& state) {
  const std::string path = VolumePath(static_cast<int>(state.range(0)));
  for (auto _ : state) OpenToFirstSlice(path);
  state.SetLabel(kNames[state.range(0)]);
}

BENCHMARK(BM_LibraryRead)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToFirstSlice)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The growth of the peak resident set over the idle process while `work` reads `path`, in MiB
// (negative on failure).
double PeakGrowthInChild(void (*work)(const std::string&), const std::string& path) {
  return MeasuredInChild([&] {
    const double idle = PeakResidentMiB();
    work(path);
    return PeakResidentMiB() - idle;
  });
}

int RunPeakMemory() {
  const double volume_mib = 2.0 * kSide * kSide * kSide / (1 << 20);
  std::printf("Peak resident set added over the idle process, %d^3 signed 16-bit (%.0f MiB of "
              "samples):\n", kSide, volume_mib);
  for (int i = 0; i < 2; ++i) {
    const std::string path = VolumePath(i);
    const double library = PeakGrowthInChild(LibraryRead, path);
    const double open = PeakGrowthInChild(OpenToFirstSlice, path);
    if (library < 0 || open < 0) return 1;
    std::printf("  %-12s library alone %7.1f MiB   open to first slice %7.1f MiB = %.2f x\n",
                kNames[i], library, open, open / library);
  }
  return 0;
}

class SummaryReporter : public FastestReporter {
 public:
  void PrintSummary() const {
    std::printf("\nOpen to first slice against the library's read, fastest repetition:\n");
    for (int i = 0; i < 2; ++i) {
      const std::string arg = "/" + std::to_string(i);
      if (!Has("BM_LibraryRead" + arg) || !Has("BM_OpenToFirstSlice" + arg)) continue;
      const double library = Fastest("BM_LibraryRead" + arg);
      const double open = Fastest("BM_OpenToFirstSlice" + arg);
      std::printf("  %-12s library %8.1f ms  open %8.1f ms = %5.2f x\n", kNames[i],
                  library * 1e3, open * 1e3, open / library);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--peak-memory") == 0) return RunPeakMemory();
  SummaryReporter reporter;
  return RunBenchmarksWithSummary(&argc, argv, &reporter);
}
