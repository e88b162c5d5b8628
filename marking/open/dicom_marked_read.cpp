#include "marking/open/dicom_marked_read.h"

#include <cstdint>

#include "import/dicom_refusal.h"
#include "marking/open/kept_samples_stretch.h"

namespace {

void SetVoxelSizes(const DicomGrid& grid, MarkedVolume* volume) {
  volume->dx = static_cast<float>(grid.voxel_size[0]);
  volume->dy = static_cast<float>(grid.voxel_size[1]);
  volume->dz = static_cast<float>(grid.voxel_size[2]);
}

// Slices rescaled each their own way need the range of all rescaled values as doubles: read
// whole, as the scene read does it.
ReadStatus ReadThroughScene(const DicomSeriesEntry& series, const ReadProgress& progress,
                            MarkedVolume** volume, ValueMapping* values) {
  DicomVolume read;
  ReadStatus status = TryReadDicomSeries(series, progress, &read);
  if (!status.ok()) return status;
  status = MarkedVolumeFromScene(read.scene, volume);
  DestroyScene(read.scene);
  if (!status.ok()) return RefuseDicom("Not enough memory to read " + DicomSeriesName(series));
  *values = read.values;
  return status;
}

}  // namespace

ReadStatus ReadMarkedDicom(const DicomSeriesEntry& series, const ReadProgress& progress,
                           MarkedVolume** volume, DicomSeriesLayout* layout, ValueMapping* values) {
  *volume = nullptr;
  DicomSeriesLayout checked;
  ReadStatus status = CheckDicomSeries(series, &checked);
  if (!status.ok()) return status;
  MarkedVolume* result = nullptr;
  if (!checked.same_rescaling) {
    status = ReadThroughScene(series, progress, &result, values);
  } else {
    const DicomGrid& grid = checked.grid;
    const StoredSize size{{grid.columns, grid.rows, static_cast<int>(grid.sorted.size())}};
    if (!CreateMarkedVolume(size, &result, checked.sample_bytes).ok())
      return RefuseDicom("Not enough memory to read " + DicomSeriesName(series));
    status = ReadDicomSeriesPixels(series, checked, progress, result->values);
    if (!status.ok()) {
      DestroyMarkedVolume(result);
      return status;
    }
    NiftiValueRange range(checked.datatype, checked.slopes[0], checked.intercepts[0]);
    range.Add(result->values, static_cast<size_t>(size.size[0]) * size.size[1] * size.size[2]);
    StretchKeptSamples(range, checked.sample_bytes, result, values);
  }
  if (!status.ok()) return status;
  SetVoxelSizes(checked.grid, result);
  *volume = result;
  *layout = std::move(checked);
  return status;
}
