// Opening NIfTI volumes, as .nii and as .nii.gz, up to the first marked slice's picture (read, the
// 8-bit marked volume, the runs from the header's anatomy, the reference intensity and slice 0
// through the display window), against reading the same file with the NIfTI library alone
// (header and all voxels) in the same run. Two volumes: 256^3 signed 16-bit, and 512 x 512 x 300
// 32-bit floats between 0 and 2 (whose values are mapped).
//   nifti_bench [benchmark options]   speed, then the ratios
//   nifti_bench --peak-memory          growth of the peak resident set over the idle process,
//                                      against the file's voxel bytes and the library's own read
// The volumes are written into a fresh temporary folder, which is removed at the end.
#include <benchmark/benchmark.h>
#include <nifti2_io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "marking/open/volume_for_marking.h"
#include "marking/volume/display_window.h"
#include "marking/volume/marked_volume.h"
#include "marking/volume/slice_set.h"
#include "bench_run.h"
#include "fastest_reporter.h"
#include "peak_growth.h"
#include "samples/nifti_writer.h"

namespace {

struct BenchVolume {
  const char* name;  // also the file's name, with the extension
  int size[3];
  int datatype;
  int bytes_per_voxel;
};

// Each file has a base name of its own: given head.nii.gz, the library's read takes head.nii when
// it lies beside it, and the baseline would then be the wrong file.
const BenchVolume kVolumes[] = {
    {"int16_256.nii", {256, 256, 256}, DT_INT16, 2},
    {"int16_256_gz.nii.gz", {256, 256, 256}, DT_INT16, 2},
    {"float32_512x512x300.nii", {512, 512, 300}, DT_FLOAT32, 4},
    {"float32_512x512x300_gz.nii.gz", {512, 512, 300}, DT_FLOAT32, 4},
};
constexpr int kVolumeCount = sizeof kVolumes / sizeof kVolumes[0];

// The folder of the volumes, removed with them when the program ends.
const std::string& Folder() {
  static const BenchFolder folder("nifti_bench");
  if (folder.path().empty()) std::abort();
  return folder.path();
}

double VoxelBytes(const BenchVolume& v) {
  return static_cast<double>(v.size[0]) * v.size[1] * v.size[2] * v.bytes_per_voxel;
}

// Writes the volume once: a smooth head-like signal with noise, stored left, back, up; the float
// volume holds the same signal divided by 1000.
std::string VolumePath(int index) {
  static std::string paths[kVolumeCount];
  std::string& path = paths[index];
  if (!path.empty()) return path;
  const BenchVolume& v = kVolumes[index];
  const double scale = v.datatype == DT_FLOAT32 ? 1e-3 : 1.0;
  std::vector<double> values(static_cast<size_t>(v.size[0]) * v.size[1] * v.size[2]);
  uint32_t state = 12345;
  size_t i = 0;
  for (int z = 0; z < v.size[2]; ++z)
    for (int y = 0; y < v.size[1]; ++y)
      for (int x = 0; x < v.size[0]; ++x) {
        state = state * 1664525u + 1013904223u;
        values[i++] = (((x * 7 + y * 5 + z * 3) % 1800) + static_cast<int>(state >> 25)) * scale;
      }
  NiftiFileContents contents;
  for (int a = 0; a < 3; ++a) contents.size[a] = v.size[a];
  contents.datatype = v.datatype;
  contents.values = values.data();
  const double affine[3][4] = {{-1, 0, 0, 128}, {0, -1, 0, 128}, {0, 0, 1, -128}};
  std::memcpy(contents.affine, affine, sizeof affine);
  path = Folder() + "/" + v.name;
  if (!WriteNiftiFile(path, contents)) std::abort();
  return path;
}

// Everything the open does up to the first slice's picture, except the dialogs.
void OpenToFirstSlice(const std::string& path) {
  OpenedVolume opened;
  if (!ReadVolumeForMarking(path, nullptr, &opened).ok()) std::abort();
  MarkedVolume* volume = opened.volume.get();
  SetMarkedSliceAxes(volume, opened.header_axes);
  const DisplayWindow window = ComputeDisplayWindow(MarkedRobustMaximum(volume, 0.1), 0, 0);
  Image* first = StretchedMarkedSlice(volume, 0, window);
  benchmark::DoNotOptimize(first->data);
  DestroyImage(first);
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
  state.SetLabel(kVolumes[state.range(0)].name);
}

void BM_OpenToFirstSlice(benchmark::State& state) {
  const std::string path = VolumePath(static_cast<int>(state.range(0)));
  for (auto _ : state) OpenToFirstSlice(path);
  state.SetLabel(kVolumes[state.range(0)].name);
}

BENCHMARK(BM_LibraryRead)->DenseRange(0, kVolumeCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToFirstSlice)->DenseRange(0, kVolumeCount - 1)->Unit(benchmark::kMillisecond);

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
  std::printf("Peak resident set added over the idle process, against the file's voxel bytes:\n");
  for (int i = 0; i < kVolumeCount; ++i) {
    const std::string path = VolumePath(i);
    const double voxels = VoxelBytes(kVolumes[i]) / (1 << 20);
    const double library = PeakGrowthInChild(LibraryRead, path);
    const double open = PeakGrowthInChild(OpenToFirstSlice, path);
    if (library < 0 || open < 0) return 1;
    std::printf("  %-30s voxels %7.1f MiB   library alone %7.1f MiB = %.2f x   open to first "
                "slice %7.1f MiB = %.2f x\n",
                kVolumes[i].name, voxels, library, library / voxels, open, open / voxels);
  }
  return 0;
}

class SummaryReporter : public FastestReporter {
 public:
  void PrintSummary() const {
    std::printf("\nOpen to first slice against the library's read, fastest repetition:\n");
    for (int i = 0; i < kVolumeCount; ++i) {
      const std::string arg = "/" + std::to_string(i);
      if (!Has("BM_LibraryRead" + arg) || !Has("BM_OpenToFirstSlice" + arg)) continue;
      const double library = Fastest("BM_LibraryRead" + arg);
      const double open = Fastest("BM_OpenToFirstSlice" + arg);
      std::printf("  %-30s library %8.1f ms  open %8.1f ms = %5.2f x\n", kVolumes[i].name,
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
