// The open, from the volume's path to the first slice's picture (every step of the open except
// the dialogs), for three axial Analyze volumes of signed 16-bit samples and a 16-bit sagittal
// SCN volume, each beside a floor measured in the same run: the file's samples read into a fresh
// buffer and their maximum taken, and the machine's own floor: the file mapped and its first
// slice touched. The whole-volume chain that the open used before is measured too, for
// comparison.
//
//   open_bench [benchmark options]   the three measures per volume, then the ratio summary
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analyze_volume_header.h"
#include "bench_run.h"
#include "fastest_reporter.h"
#include "imagecore/intensity.h"
#include "imagecore/scn_file.h"
#include "imagecore/slicing.h"
#include "imagecore/two_halves.h"
#include "import/analyze.h"
#include "marking/lines/slice_placement.h"
#include "marking/open/marked_volume_open.h"
#include "marking/volume/display_window.h"
#include "marking/volume/line_picture.h"
#include "marking/volume/marked_volume.h"
#include "marking/volume/slice_set.h"

namespace {

struct BenchVolume {
  const char* name;
  bool analyze;  // else a 16-bit SCN
  int xsize, ysize, zsize;
};

const BenchVolume kVolumes[] = {
    {"analyze_181x217x181", true, 181, 217, 181},
    {"analyze_301x370x316", true, 301, 370, 316},
    {"analyze_512x512x300", true, 512, 512, 300},
    {"scn_sagittal_301x370x316", false, 301, 370, 316},
};
constexpr int kVolumeCount = sizeof kVolumes / sizeof kVolumes[0];
constexpr int kSlices = 20;

// A head-like signal: 12 bits of a smooth pattern with noise, a few negative samples.
int16_t Sample(int x, int y, int z, uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  const int smooth = ((x * 7 + y * 5 + z * 3) % 1800) + 600;
  const int noise = static_cast<int>(*state >> 24) - 128;
  return static_cast<int16_t>(smooth + noise - 700);
}

// The folder of the volumes, removed with them when the program ends.
const std::string& Folder() {
  static const BenchFolder folder("open_bench");
  if (folder.path().empty()) std::abort();
  return folder.path();
}

// Writes the volume once (as Analyze or as SCN) and returns the path to open.
std::string VolumePath(int index) {
  static std::string paths[kVolumeCount];
  std::string& path = paths[index];
  if (!path.empty()) return path;
  const BenchVolume& v = kVolumes[index];
  const std::string base = Folder() + "/" + v.name;
  std::vector<int16_t> samples(static_cast<size_t>(v.xsize) * v.ysize * v.zsize);
  uint32_t state = 12345;
  size_t i = 0;
  for (int z = 0; z < v.zsize; ++z) {
    for (int y = 0; y < v.ysize; ++y) {
      for (int x = 0; x < v.xsize; ++x) samples[i++] = Sample(x, y, z, &state);
    }
  }
  FILE* out = nullptr;
  if (v.analyze) {
    path = base + ".hdr";
    if (!WriteSigned16AnalyzeHeader(path, v.xsize, v.ysize, v.zsize)) std::abort();
    out = std::fopen((base + ".img").c_str(), "wb");
  } else {
    path = base + ".scn";
    out = std::fopen(path.c_str(), "wb");
    std::fprintf(out, "SCN\n%d %d %d\n1.000000 1.000000 1.000000\n16\n", v.xsize, v.ysize, v.zsize);
    for (int16_t& s : samples) s = static_cast<int16_t>(s < 0 ? 0 : s);  // unsigned samples
  }
  std::fwrite(samples.data(), 2, samples.size(), out);
  std::fclose(out);
  return path;
}

// The steps after the read, common to both chains in what they produce: the range dialog's
// picture, the reference intensity, the slices and the first slice's picture at zoom 1.0.
template <typename Volume>
void ShowFirstSlice(const Volume* volume, Image* (*preview)(const Volume*),
                    int (*robust_max)(const Volume*)) {
  Image* slice = preview(volume);
  Image* range_picture =
      LinearStretch(slice, 0, static_cast<int>(0.9 * MaximumValue(slice)), 0, 255);
  DestroyImage(slice);
  DestroyImage(range_picture);

  SliceLine lines[kMaxMarkedSlices] = {};
  PlaceInitialLines(lines, kSlices, volume->ysize / 4, volume->ysize / 2, volume->zsize,
                    volume->xsize);
  const DisplayWindow window = ComputeDisplayWindow(robust_max(volume), 0, 0);
  Image* slices[kMaxMarkedSlices] = {};
  FillSliceImages(volume, lines, kSlices, window, slices);
  Image* zoomed = Scale(slices[0], 1.0f, 1.0f);
  std::vector<unsigned char> rgb(static_cast<size_t>(zoomed->ncols) * zoomed->nrows * 3);
  RenderLinePicture(zoomed, lines[0], 1.0, rgb.data());
  benchmark::DoNotOptimize(rgb.data());
  DestroyImage(zoomed);
  for (Image*& image : slices) DestroyImage(image);
}

Image* ScenePreview(const Scene* s) {
  return GetSlice(s, static_cast<int>(0.45 * s->zsize));
}
int SceneRobustMax(const Scene* s) {
  return MaximumValue3_no_outlier(const_cast<Scene*>(s), 0.1);
}
int MarkedRobustMax(const MarkedVolume* v) {
  return MarkedRobustMaximum(v, 0.1);
}

// The open on both cores, or held to one: what sharing its passes gains.
void OpenFast(benchmark::State& state, bool one_core) {
  const int index = static_cast<int>(state.range(0));
  UseOneCoreOnly(one_core);
  const std::string path = VolumePath(index);
  const SliceAxes axes = kVolumes[index].analyze ? AxialSliceAxes() : SagittalSliceAxes();
  for (auto _ : state) {
    MarkedVolume* volume = nullptr;
    const ReadStatus status = kVolumes[index].analyze
                                  ? ReadMarkedAnalyze(path.c_str(), &volume, nullptr)
                                  : ReadMarkedScene(path.c_str(), &volume, nullptr);
    if (!status.ok()) std::abort();
    SetMarkedSliceAxes(volume, axes);
    ShowFirstSlice<MarkedVolume>(volume, MarkedRangePreview, MarkedRobustMax);
    DestroyMarkedVolume(volume);
  }
  UseOneCoreOnly(false);
  state.SetLabel(kVolumes[index].name);
}

void BM_OpenFast(benchmark::State& state) {
  OpenFast(state, false);
}
void BM_OpenFastOneCore(benchmark::State& state) {
  OpenFast(state, true);
}

// The chain the open used before: the Analyze volume converted through a temporary SCN file,
// read into 32-bit voxels, stretched into a second volume and, for an axial volume, re-sliced
// into a third.
void BM_OpenWholeVolume(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const std::string path = VolumePath(index);
  const std::string converted = Folder() + "/converted.scn";
  for (auto _ : state) {
    Scene* read = nullptr;
    if (kVolumes[index].analyze) {
      read_analyze(path.c_str(), converted.c_str(), 16);
      read = ReadScene(converted.c_str());
      std::remove(converted.c_str());
    } else {
      read = ReadScene(path.c_str());
    }
    Scene* volume = LinearStretch3(read, 0, MaximumValue3(read), 0, 255);
    DestroyScene(read);
    if (kVolumes[index].analyze) {
      Scene* resliced = AxialToSagittal(volume);
      DestroyScene(volume);
      volume = resliced;
    }
    ShowFirstSlice<Scene>(volume, ScenePreview, SceneRobustMax);
    DestroyScene(volume);
  }
  state.SetLabel(kVolumes[index].name);
}

// The floor: the samples read into a fresh buffer and their maximum taken.
void BM_ReadAndMaximum(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const BenchVolume& v = kVolumes[index];
  const std::string path = VolumePath(index);
  const std::string data_path = v.analyze ? path.substr(0, path.size() - 3) + "img" : path;
  const size_t count = static_cast<size_t>(v.xsize) * v.ysize * v.zsize;
  for (auto _ : state) {
    const int fd = open(data_path.c_str(), O_RDONLY);
    const off_t end = lseek(fd, 0, SEEK_END);
    auto* samples = static_cast<int16_t*>(std::malloc(count * 2));
    size_t got = 0;
    while (got < count * 2) {
      const ssize_t r = pread(fd, reinterpret_cast<char*>(samples) + got, count * 2 - got,
                              end - static_cast<off_t>(count * 2) + static_cast<off_t>(got));
      if (r <= 0) std::abort();
      got += static_cast<size_t>(r);
    }
    close(fd);
    int16_t largest = INT16_MIN;
    for (size_t i = 0; i < count; ++i) largest = std::max(largest, samples[i]);
    benchmark::DoNotOptimize(largest);
    std::free(samples);
  }
  state.SetLabel(v.name);
}

// The machine's floor for any open: the file mapped and the samples of the first slice shown
// touched, from the page cache where a file just opened lies. The slices shown are sagittal: in
// an axial volume one sample of every stored row (every page of the file), in a sagittal SCN
// volume one stored slice.
void BM_MapAndTouchFirstSlice(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const BenchVolume& v = kVolumes[index];
  const std::string path = VolumePath(index);
  const std::string data_path = v.analyze ? path.substr(0, path.size() - 3) + "img" : path;
  const size_t slice = static_cast<size_t>(v.xsize) * v.ysize;
  for (auto _ : state) {
    const int fd = open(data_path.c_str(), O_RDONLY);
    const off_t end = lseek(fd, 0, SEEK_END);
    void* mapped = mmap(nullptr, static_cast<size_t>(end), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) std::abort();
    close(fd);
    const auto* samples = reinterpret_cast<const int16_t*>(static_cast<const char*>(mapped) + end -
                                                           static_cast<off_t>(2 * slice * v.zsize));
    int16_t largest = INT16_MIN;
    if (v.analyze) {
      for (size_t row = 0; row < static_cast<size_t>(v.ysize) * v.zsize; ++row)
        largest = std::max(largest, samples[row * v.xsize + v.xsize / 2]);
    } else {
      const int16_t* middle = samples + slice * (v.zsize / 2);
      for (size_t i = 0; i < slice; ++i) largest = std::max(largest, middle[i]);
    }
    benchmark::DoNotOptimize(largest);
    munmap(mapped, static_cast<size_t>(end));
  }
  state.SetLabel(v.name);
}

BENCHMARK(BM_OpenFast)->DenseRange(0, kVolumeCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFastOneCore)->DenseRange(0, kVolumeCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapAndTouchFirstSlice)->DenseRange(0, kVolumeCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndMaximum)->DenseRange(0, kVolumeCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWholeVolume)->DenseRange(0, kVolumeCount - 1)->Unit(benchmark::kMillisecond);

class SummaryReporter : public FastestReporter {
 public:
  void PrintSummary() const {
    std::printf(
        "\nOpen to first picture against the floor (read + maximum), fastest repetition:\n");
    for (int i = 0; i < kVolumeCount; ++i) {
      const std::string arg = "/" + std::to_string(i);
      const std::string floor = "BM_ReadAndMaximum" + arg;
      if (!Has(floor)) continue;
      std::printf("  %-26s floor %8.1f ms", kVolumes[i].name, Fastest(floor) * 1e3);
      if (Has("BM_OpenFast" + arg)) {
        const double ratio = Fastest("BM_OpenFast" + arg) / Fastest(floor);
        std::printf("  open %8.1f ms = %5.2f x (goal <= 1.5: %s)",
                    Fastest("BM_OpenFast" + arg) * 1e3, ratio, ratio <= 1.5 ? "met" : "MISSED");
      }
      if (Has("BM_OpenFast" + arg) && Has("BM_OpenFastOneCore" + arg)) {
        std::printf("  held to one core %8.1f ms (both against one %4.2f)",
                    Fastest("BM_OpenFastOneCore" + arg) * 1e3,
                    Fastest("BM_OpenFast" + arg) / Fastest("BM_OpenFastOneCore" + arg));
      }
      const std::string mapped = "BM_MapAndTouchFirstSlice" + arg;
      if (Has("BM_OpenFast" + arg) && Has(mapped)) {
        const double ratio = Fastest("BM_OpenFast" + arg) / Fastest(mapped);
        std::printf("  mapped floor %6.2f ms: open = %5.2f x (goal <= 2: %s)",
                    Fastest(mapped) * 1e3, ratio, ratio <= 2 ? "met" : "MISSED");
      }
      if (Has("BM_OpenWholeVolume" + arg)) {
        std::printf("  whole-volume chain %8.1f ms = %5.2f x",
                    Fastest("BM_OpenWholeVolume" + arg) * 1e3,
                    Fastest("BM_OpenWholeVolume" + arg) / Fastest(floor));
      }
      std::printf("\n");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  SummaryReporter reporter;
  return RunBenchmarksWithSummary(&argc, argv, &reporter);
}
