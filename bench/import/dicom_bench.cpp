// Opening a DICOM series of 500 files of 512 x 512 signed 16-bit pixels: the window's open
// (ReadVolumeForMarking of the folder: GDCM in the reader program, every header, the placement,
// the pixels in position order straight into the 8-bit marked volume), and the library's read
// into an int scene, against GDCM reading the same files' pixels alone, in the same run. Two
// baselines: GDCM's pixels of each file into one reused buffer (the decoding alone), and into one
// buffer for the whole series (the least any reader that keeps the volume does).
//   dicom_bench [benchmark options]   speed, then the ratio
// The series is written into a fresh temporary folder, which is removed at the end.
#include <benchmark/benchmark.h>
#include <gdcmImageReader.h>

#include <cstdlib>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_run.h"
#include "fastest_reporter.h"
#include "import/dicom_series.h"
#include "marking/open/volume_for_marking.h"
#include "samples/dicom_writer.h"

namespace {

constexpr int kSlices = 500;
constexpr int kSize = 512;

struct Series {
  std::string folder;
  std::vector<std::string> files;
};

// Writes the series once, its file names in no order of position.
const Series& BenchSeries() {
  static const BenchFolder folder("dicom_bench");
  static Series series;
  if (!series.files.empty()) return series;
  if (folder.path().empty()) std::abort();
  DicomSampleSeries s;
  s.folder = series.folder = folder.path();
  s.columns = s.rows = kSize;
  s.slices = kSlices;
  s.pixel_spacing[0] = s.pixel_spacing[1] = 0.5;
  s.slice_gap = 0.5;
  s.value = [](int c, int r, int k) { return (c * 7 + r * 5 + k * 3) % 1800; };
  for (int k = 0; k < kSlices; ++k) s.file_names.push_back("IM" + std::to_string(k * 7919 % kSlices));
  series.files = WriteDicomSampleSeries(s);
  return series;
}

// GDCM's read of every file; `keep_volume` puts each file's pixels into its own slot of one
// series buffer instead of one reused buffer.
void GdcmRead(const Series& series, bool keep_volume) {
  const size_t slice_bytes = size_t{kSize} * kSize * 2;
  std::unique_ptr<char[]> volume(keep_volume ? new char[slice_bytes * kSlices] : nullptr);
  std::vector<char> reused(slice_bytes);
  size_t k = 0;
  for (const std::string& path : series.files) {
    gdcm::ImageReader reader;
    reader.SetFileName(path.c_str());
    if (!reader.Read() || reader.GetImage().GetBufferLength() != slice_bytes) std::abort();
    char* into = keep_volume ? volume.get() + slice_bytes * k++ : reused.data();
    if (!reader.GetImage().GetBuffer(into)) std::abort();
    benchmark::DoNotOptimize(into);
  }
}

void SeriesRead(const Series& series) {
  std::vector<DicomSeriesEntry> listed;
  if (!ListDicomSeries(series.folder, &listed).ok() || listed.size() != 1) std::abort();
  DicomVolume volume;
  int64_t files_read = 0;
  const ReadStatus status =
      TryReadDicomSeries(listed[0], [&](int64_t done, int64_t) { files_read = done; }, &volume);
  if (!status.ok() || files_read != kSlices) std::abort();
  benchmark::DoNotOptimize(volume.scene->data);
  DestroyScene(volume.scene);
}

void MarkingRead(const Series& series) {
  OpenedVolume opened;
  int64_t files_read = 0;
  const ReadStatus status = ReadVolumeForMarking(
      series.folder, [&](int64_t done, int64_t) { files_read = done; }, &opened);
  if (!status.ok() || files_read != kSlices) std::abort();
  benchmark::DoNotOptimize(opened.volume->values);
}

void BM_GdcmRead(benchmark::State& state) {
  const Series& series = BenchSeries();
  for (auto _ : state) GdcmRead(series, false);
}

void BM_GdcmReadIntoVolume(benchmark::State& state) {
  const Series& series = BenchSeries();
  for (auto _ : state) GdcmRead(series, true);
}

void BM_SeriesRead(benchmark::State& state) {
  const Series& series = BenchSeries();
  for (auto _ : state) SeriesRead(series);
}

void BM_MarkingRead(benchmark::State& state) {
  const Series& series = BenchSeries();
  for (auto _ : state) MarkingRead(series);
}

BENCHMARK(BM_GdcmRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdcmReadIntoVolume)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkingRead)->Unit(benchmark::kMillisecond);

class SummaryReporter : public FastestReporter {
 public:
  void PrintSummary() const {
    if (!Has("BM_GdcmRead") || !Has("BM_GdcmReadIntoVolume")) return;
    const double gdcm = Fastest("BM_GdcmRead"), kept = Fastest("BM_GdcmReadIntoVolume");
    std::printf("\nSeries of %d x %d x %d, fastest repetition; GDCM into one reused buffer "
                "%.1f ms, into a series buffer %.1f ms\n",
                kSize, kSize, kSlices, gdcm * 1e3, kept * 1e3);
    for (const char* name : {"BM_MarkingRead", "BM_SeriesRead"}) {
      if (!Has(name)) continue;
      const double read = Fastest(name);
      std::printf("  %-16s %8.1f ms = %.2f x the reused buffer, %.2f x the series buffer\n",
                  name + 3, read * 1e3, read / gdcm, read / kept);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  SummaryReporter reporter;
  return RunBenchmarksWithSummary(&argc, argv, &reporter);
}
