// Costs of the marking workflow's redraw paths, each beside a baseline measured in the same run:
//  - a contrast or brightness step (rebuilding 20 stretched slices) against cutting the same 20
//    slices, on the working volume and on volumes twice as large, and the whole-volume stretch
//    that the step avoids;
//  - the picture of one redraw (zoom and render) against a memcpy of the picture's bytes.
// After the usual table the program prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "marking/volume/display_window.h"
#include "marking/volume/line_picture.h"
#include "marking/lines/slice_placement.h"
#include "marking/volume/slice_set.h"
#include "imagecore/intensity.h"
#include "imagecore/slicing.h"

namespace {

constexpr int kSlices = 20;

struct VolumeShape {
  int xsize, ysize, zsize;
};

// Index 0 is the working size; 1 doubles z (the slices grow with it); 2 doubles y (the slices
// stay the same size while the volume doubles).
const VolumeShape kShapes[] = {{301, 370, 316}, {301, 370, 632}, {301, 740, 316}};

Scene* Volume(int shape) {
  static Scene* volumes[3] = {};
  if (volumes[shape] == nullptr) {
    const VolumeShape s = kShapes[shape];
    Scene* scn = CreateScene(s.xsize, s.ysize, s.zsize);
    const long long count = static_cast<long long>(s.xsize) * s.ysize * s.zsize;
    unsigned state = 12345;
    for (long long i = 0; i < count; ++i) {
      state = state * 1103515245u + 12345u;
      scn->data[i] = static_cast<int>((state >> 16) & 0xFF);
    }
    volumes[shape] = scn;
  }
  return volumes[shape];
}

void Lines(const Scene* scn, SliceLine* lines) {
  PlaceInitialLines(lines, kSlices, 40, scn->ysize - 40, scn->zsize, scn->xsize);
}

std::string ShapeLabel(int shape) {
  const VolumeShape s = kShapes[shape];
  return std::to_string(s.xsize) + "x" + std::to_string(s.ysize) + "x" + std::to_string(s.zsize);
}

// Baseline: cutting the 20 slices, nothing else.
void BM_CutSlices(benchmark::State& state) {
  const Scene* scn = Volume(static_cast<int>(state.range(0)));
  SliceLine lines[kSlices];
  Lines(scn, lines);
  for (auto _ : state) {
    for (const SliceLine& line : lines) {
      Image* slice = GetYSlice(scn, line.slice);
      benchmark::DoNotOptimize(slice->data);
      DestroyImage(slice);
    }
  }
  state.SetLabel(ShapeLabel(static_cast<int>(state.range(0))));
}

// A contrast step: the 20 slices rebuilt through a new window, alternating between two windows.
void BM_ContrastStep(benchmark::State& state) {
  const Scene* scn = Volume(static_cast<int>(state.range(0)));
  SliceLine lines[kSlices];
  Lines(scn, lines);
  Image* slices[kMaxMarkedSlices] = {};
  int contrast = 0;
  for (auto _ : state) {
    contrast = contrast == 0 ? 1 : 0;
    FillSliceImages(scn, lines, kSlices, ComputeDisplayWindow(200, contrast, 0), slices);
    benchmark::DoNotOptimize(slices[0]->data);
  }
  for (Image*& slice : slices) DestroyImage(slice);
  state.SetLabel(ShapeLabel(static_cast<int>(state.range(0))));
}

// Reference: the same step by stretching the whole volume first, then cutting.
void BM_ContrastStepWholeVolume(benchmark::State& state) {
  const Scene* scn = Volume(static_cast<int>(state.range(0)));
  SliceLine lines[kSlices];
  Lines(scn, lines);
  Image* slices[kMaxMarkedSlices] = {};
  int contrast = 0;
  for (auto _ : state) {
    contrast = contrast == 0 ? 1 : 0;
    const DisplayWindow window = ComputeDisplayWindow(200, contrast, 0);
    Scene* stretched = LinearStretch3(scn, window.f1, window.f2, 0, 255);
    for (int i = 0; i < kSlices; ++i) {
      DestroyImage(slices[i]);
      slices[i] = GetYSlice(stretched, lines[i].slice);
    }
    DestroyScene(stretched);
    benchmark::DoNotOptimize(slices[0]->data);
  }
  for (Image*& slice : slices) DestroyImage(slice);
  state.SetLabel(ShapeLabel(static_cast<int>(state.range(0))));
}

constexpr int kSliceSide = 256;
constexpr float kZoom = 2.0f;

Image* GreySlice() {
  Image* slice = CreateImage(kSliceSide, kSliceSide);
  for (int i = 0; i < kSliceSide * kSliceSide; ++i) slice->data[i] = (i * 7) % 256;
  return slice;
}

constexpr size_t kPictureBytes = static_cast<size_t>(kSliceSide * 2) * (kSliceSide * 2) * 3;

// Baseline: copying a picture's RGB bytes once.
void BM_PictureMemcpy(benchmark::State& state) {
  std::vector<unsigned char> from(kPictureBytes, 7), to(kPictureBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kPictureBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kPictureBytes / 3));
}

// One redraw's picture: the active slice zoomed by 2 and rendered with its line into a fresh
// buffer, as the window hands it to its toolkit image.
void BM_RedrawPicture(benchmark::State& state) {
  Image* slice = GreySlice();
  const SliceLine line{120, 0, 135, kSliceSide - 1.0, 0};
  for (auto _ : state) {
    Image* zoomed = Scale(slice, kZoom, kZoom);
    const size_t bytes = static_cast<size_t>(zoomed->ncols) * zoomed->nrows * 3;
    unsigned char* rgb = static_cast<unsigned char*>(std::malloc(bytes));
    RenderLinePicture(zoomed, line, kZoom, rgb);
    benchmark::DoNotOptimize(rgb);
    std::free(rgb);
    DestroyImage(zoomed);
  }
  DestroyImage(slice);
  state.SetItemsProcessed(state.iterations() * (kPictureBytes / 3));
}

// The rendering alone, without the zoom, for the split of the redraw's cost.
void BM_RenderOnly(benchmark::State& state) {
  Image* slice = GreySlice();
  Image* zoomed = Scale(slice, kZoom, kZoom);
  const SliceLine line{120, 0, 135, kSliceSide - 1.0, 0};
  std::vector<unsigned char> rgb(kPictureBytes);
  for (auto _ : state) {
    RenderLinePicture(zoomed, line, kZoom, rgb.data());
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
  DestroyImage(zoomed);
  DestroyImage(slice);
  state.SetItemsProcessed(state.iterations() * (kPictureBytes / 3));
}

BENCHMARK(BM_CutSlices)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContrastStep)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContrastStepWholeVolume)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderOnly)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's CPU time per iteration in nanoseconds, by name: the median when the run
// was repeated (--benchmark_repetitions), else the single run. CPU time, not wall time: the
// machines these run on are shared, and waiting for a core is not the code's cost.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double ns =
          run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[name] = ns;
      } else if (run.run_type == Run::RT_Iteration) {
        singles_[name] = ns;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::map<std::string, double> Times() const {
    std::map<std::string, double> times = singles_;
    for (const auto& [name, ns] : medians_) times[name] = ns;
    return times;
  }

 private:
  std::map<std::string, double> singles_, medians_;
};

double Ratio(const std::map<std::string, double>& t, const std::string& a, const std::string& b) {
  const auto ia = t.find(a), ib = t.find(b);
  if (ia == t.end() || ib == t.end() || ib->second <= 0) return -1;
  return ia->second / ib->second;
}

void PrintRatios(const std::map<std::string, double>& t) {
  std::printf("\nRatios of CPU time against the baselines of this run:\n");
  for (int shape = 0; shape < 3; ++shape) {
    const std::string arg = "/" + std::to_string(shape);
    const auto step = t.find("BM_ContrastStep" + arg);
    const auto cut = t.find("BM_CutSlices" + arg);
    if (step == t.end() || cut == t.end()) continue;
    std::printf(
        "  volume %-12s contrast step %7.2f ms = %5.2f x cutting the 20 slices (%6.2f ms); "
        "whole-volume form %8.2f ms = %6.2f x\n",
        ShapeLabel(shape).c_str(), step->second / 1e6,
        Ratio(t, "BM_ContrastStep" + arg, "BM_CutSlices" + arg), cut->second / 1e6,
        t.count("BM_ContrastStepWholeVolume" + arg) ? t.at("BM_ContrastStepWholeVolume" + arg) / 1e6
                                                    : -1.0,
        Ratio(t, "BM_ContrastStepWholeVolume" + arg, "BM_CutSlices" + arg));
  }
  const auto redraw = t.find("BM_RedrawPicture");
  if (redraw != t.end()) {
    const double pixels = static_cast<double>(kPictureBytes / 3);
    std::printf(
        "  redraw picture (256x256 at zoom 2.0 -> 512x512): %.1f us per redraw, %.2f ns per "
        "output pixel, %.2f x a memcpy of its RGB bytes; render alone %.2f x the memcpy\n",
        redraw->second / 1e3, redraw->second / pixels,
        Ratio(t, "BM_RedrawPicture", "BM_PictureMemcpy"),
        Ratio(t, "BM_RenderOnly", "BM_PictureMemcpy"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintRatios(reporter.Times());
  return 0;
}
