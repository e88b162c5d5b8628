// Fuzz target: the bytes of one DICOM file, alone in its folder, opened as the series it belongs
// to (FindDicomSeriesOfFile) and read (TryReadDicomSeries). A read series has the sizes its listing
// announced, finite positive voxel sizes and an affine whose slice step has that length; a refusal
// has status 2 and one line.
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>

#include "fuzz/support/check.h"
#include "fuzz/support/scratch_dir.h"
#include "imagecore/scene.h"
#include "import/dicom_series.h"

namespace {

constexpr std::size_t kFuzzAllocationLimit = std::size_t{4} << 20;

void CheckRefusal(const ReadStatus& status) {
  FUZZ_CHECK(status.exit_status == 2);
  FUZZ_CHECK(!status.message.empty() && status.message.find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetAllocationLimitBytes(kFuzzAllocationLimit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string folder = ScratchDir() + "/series";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/IM0001";
  WriteWholeFile(path, data, size);

  DicomSeriesEntry series;
  int series_in_folder = 0;
  ReadStatus status = FindDicomSeriesOfFile(path, &series, &series_in_folder);
  if (!status.ok()) {
    CheckRefusal(status);
    return 0;
  }
  FUZZ_CHECK(series_in_folder == 1 && series.files.size() == 1 && series.rows > 0 &&
             series.columns > 0 && series.slice_count > 0);
  DicomVolume volume;
  status = TryReadDicomSeries(series, nullptr, &volume);
  if (!status.ok()) {
    CheckRefusal(status);
    FUZZ_CHECK(volume.scene == nullptr);
    return 0;
  }
  const Scene* scene = volume.scene;
  FUZZ_CHECK(scene->xsize == series.columns && scene->ysize == series.rows &&
             scene->zsize == series.slice_count);
  double step = 0;
  for (int i = 0; i < 3; ++i) {
    FUZZ_CHECK(std::isfinite(volume.grid.voxel_size[i]) && volume.grid.voxel_size[i] > 0);
    step += volume.grid.to_lps[i][2] * volume.grid.to_lps[i][2];
  }
  FUZZ_CHECK(std::fabs(std::sqrt(step) - volume.grid.voxel_size[2]) <=
             1e-6 * volume.grid.voxel_size[2]);
  DestroyScene(volume.scene);
  return 0;
}
