// Fuzz target: the bytes of one DICOM file, alone in its folder, opened as the window and
// dorvane-msp open it: its series found (FindDicomSeriesOfPathApart), its geometry from the headers
// (ReadVolumeGeometry) and its read for marking (ReadVolumeForMarking), each with GDCM in the
// reader program. A read series has the sizes its listing and its geometry announced, finite
// positive voxel sizes and an affine whose slice step has that length; a refusal has status 2 and
// one line, also when GDCM ended the reader. When the reader lived, the same series is read again
// in this process (FindDicomSeriesOfFile, TryReadDicomSeries), where the sanitizers and the
// coverage see this system's code, and must agree. The reader program is started once and serves
// every call, each in a fresh child with its own address-space limit, as a started reader would.
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>

#include "fuzz/support/check.h"
#include "fuzz/support/scratch_dir.h"
#include "imagecore/scene.h"
#include "import/dicom_apart.h"
#include "import/dicom_series.h"
#include "import/helper_program.h"
#include "marking/open/volume_for_marking.h"
#include "marking/open/volume_geometry.h"

namespace {

constexpr std::size_t kFuzzAllocationLimit = std::size_t{4} << 20;

void CheckRefusal(const ReadStatus& status) {
  FUZZ_CHECK(status.exit_status == 2);
  FUZZ_CHECK(!status.message.empty() && status.message.find('\n') == std::string::npos);
}

// The series of `path` read here as far as the reader lived through it: found as the reader
// found it (`apart` its status when not `read_too`), and read (`apart` the status of the read for
// marking) to the same refusal or to a scene of the sizes its listing gave.
void ReadInThisProcess(const std::string& path, const ReadStatus& apart, bool read_too) {
  DicomSeriesEntry series;
  int series_in_folder = 0;
  const ReadStatus found = FindDicomSeriesOfFile(path, &series, &series_in_folder);
  if (!read_too) FUZZ_CHECK(found.message == apart.message);
  if (!read_too || !found.ok()) return;
  DicomVolume volume;
  const ReadStatus read = TryReadDicomSeries(series, nullptr, &volume);
  FUZZ_CHECK(read.message == apart.message);
  if (!read.ok()) {
    FUZZ_CHECK(volume.scene == nullptr);
    return;
  }
  FUZZ_CHECK(volume.scene->xsize == series.columns && volume.scene->ysize == series.rows &&
             volume.scene->zsize == series.slice_count);
  DestroyScene(volume.scene);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetAllocationLimitBytes(kFuzzAllocationLimit);
  StartProgramServer(HelperProgramPath(kDicomReaderProgram));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string folder = ScratchDir() + "/series";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/IM0001";
  WriteWholeFile(path, data, size);

  DicomSeriesEntry series;
  int series_in_folder = 0;
  ReadStatus status = FindDicomSeriesOfPathApart(path, &series, &series_in_folder);
  const std::string died = DicomReaderFailed(path).message;
  if (!status.ok()) {
    if (status.message != died) ReadInThisProcess(path, status, false);
    CheckRefusal(status);
    return 0;
  }
  FUZZ_CHECK(series_in_folder == 1 && series.files.size() == 1 && series.rows > 0 &&
             series.columns > 0 && series.slice_count > 0);
  VolumeGeometry geometry;
  const ReadStatus placed = ReadVolumeGeometry(path, &geometry);
  OpenedVolume opened;
  status = ReadVolumeForMarking(path, nullptr, &opened);
  if (status.message != died && placed.message != died) ReadInThisProcess(path, status, true);
  if (!status.ok()) {
    CheckRefusal(status);
    FUZZ_CHECK(opened.volume == nullptr);
    return 0;
  }
  FUZZ_CHECK(placed.ok());
  const MarkedVolume* volume = opened.volume.get();
  FUZZ_CHECK(volume->stored.size[0] == series.columns && volume->stored.size[1] == series.rows &&
             volume->stored.size[2] == series.slice_count);
  double step = 0;
  for (int i = 0; i < 3; ++i) {
    FUZZ_CHECK(geometry.size[i] == volume->stored.size[i]);
    FUZZ_CHECK(std::isfinite(geometry.voxel_size[i]) && geometry.voxel_size[i] > 0);
    step += opened.affine[i][2] * opened.affine[i][2];
  }
  FUZZ_CHECK(std::fabs(std::sqrt(step) - geometry.voxel_size[2]) <= 1e-6 * geometry.voxel_size[2]);
  return 0;
}
