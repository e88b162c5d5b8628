// Opening a DICOM series of 500 files of 512 x 512 signed 16-bit pixels: listing the folder and
// reading the series (every header, the placement, the pixels in position order and the value
// rule) against GDCM reading the same files' pixels alone, in the same run.
//   dicom_bench [benchmark options]   speed, then the ratio
// The series is written into a fresh temporary folder, which is removed at the end.
#include <benchmark/benchmark.h>
#include <gdcmImageReader.h>

#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_run.h"
#include "fastest_reporter.h"
#include "import/dicom_series.h"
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

void GdcmRead(const Series& series) {
  std::vector<char> pixels;
  for (const std::string& path : series.files) {
    gdcm::ImageReader reader;
    reader.SetFileName(path.c_str());
    if (!reader.Read()) std::abort();
    pixels.resize(reader.GetImage().GetBufferLength());
    if (!reader.GetImage().GetBuffer(pixels.data())) std::abort();
    benchmark::DoNotOptimize(pixels.data());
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

void BM_GdcmRead(benchmark::State& state) {
  const Series& series = BenchSeries();
  for (auto _ : state) GdcmRead(series);
}

void BM_SeriesRead(benchmark::State& state) {
  const Series& series = BenchSeries();
  for (auto _ : state) SeriesRead(series);
}

BENCHMARK(BM_GdcmRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesRead)->Unit(benchmark::kMillisecond);

class SummaryReporter : public FastestReporter {
 public:
  void PrintSummary() const {
    if (!Has("BM_GdcmRead") || !Has("BM_SeriesRead")) return;
    const double gdcm = Fastest("BM_GdcmRead"), read = Fastest("BM_SeriesRead");
    std::printf("\nSeries of %d x %d x %d, fastest repetition: GDCM alone %.1f ms, listed and "
                "read %.1f ms = %.2f x\n",
                kSize, kSize, kSlices, gdcm * 1e3, read * 1e3, read / gdcm);
  }
};

}  // namespace

int main(int argc, char** argv) {
  SummaryReporter reporter;
  return RunBenchmarksWithSummary(&argc, argv, &reporter);
}
