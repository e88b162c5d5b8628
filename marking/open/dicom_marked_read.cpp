#include "marking/open/dicom_marked_read.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "import/dicom_apart.h"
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

// All `n` bytes at `offset` of the file `fd`, read or written.
template <typename Transfer, typename Bytes>
bool TransferAll(Transfer transfer, int fd, Bytes* data, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t step = transfer(fd, data + done, n - done, static_cast<off_t>(done));
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) return false;
    done += static_cast<size_t>(step);
  }
  return true;
}

size_t VoxelCount(const StoredSize& size) {
  return static_cast<size_t>(size.size[0]) * size.size[1] * size.size[2];
}

// In the child: the read, its volume's values into the memory file and the rest into the reply.
std::string ReadInChild(const std::string& path, ChildLink& link) {
  DicomSeriesEntry series;
  int count = 0;
  ReadStatus status = FindDicomSeriesOfPath(path, &series, &count);
  MarkedVolume* volume = nullptr;
  DicomSeriesLayout layout;
  ValueMapping values{true, 0.0, 0.0};
  if (status.ok()) {
    status = ReadMarkedDicom(
        series, [&link](int64_t done, int64_t total) { link.Progress(done, total); }, &volume,
        &layout, &values);
  }
  if (status.ok() && !TransferAll(pwrite, link.data_fd(), volume->values,
                                  VoxelCount(volume->stored)))
    status = RefuseDicom("Not enough memory to read " + DicomSeriesName(series));
  ReplyWriter out;
  WriteReply(out, status);
  if (status.ok()) {
    WriteReply(out, series);
    out.Plain(count);
    WriteReply(out, layout);
    out.Plain(values).Plain(volume->stored).Plain(volume->dx).Plain(volume->dy).Plain(volume->dz);
    out.Plain(volume->counts);
  }
  DestroyMarkedVolume(volume);
  return out.Take();
}

}  // namespace

ReadStatus ReadMarkedDicomApart(const std::string& path, const ReadProgress& progress,
                                MarkedVolume** volume, DicomSeriesEntry* series,
                                int* series_in_folder, DicomSeriesLayout* layout,
                                ValueMapping* values) {
  std::string reply;
  int data_fd = -1;
  if (!CallInChild(
          DicomChildBudget(), [&path](ChildLink& link) { return ReadInChild(path, link); },
          progress, &reply, &data_fd))
    return DicomReaderFailed(path);
  ReplyReader in(reply);
  ReadStatus status;
  ReadReply(in, &status);
  DicomSeriesEntry found;
  int count = 0;
  DicomSeriesLayout checked;
  ValueMapping mapping{true, 0.0, 0.0};
  MarkedVolume read{};
  if (status.ok()) {
    ReadReply(in, &found);
    in.Plain(&count);
    ReadReply(in, &checked);
    in.Plain(&mapping).Plain(&read.stored).Plain(&read.dx).Plain(&read.dy).Plain(&read.dz);
    in.Plain(&read.counts);
  }
  MarkedVolume* result = nullptr;
  if (status.ok() && in.ok()) {
    if (!CreateMarkedVolume(read.stored, &result).ok()) {
      status = RefuseDicom("Not enough memory to read " + DicomSeriesName(found));
    } else if (!TransferAll(pread, data_fd, result->values, VoxelCount(read.stored))) {
      DestroyMarkedVolume(result);
      status = DicomReaderFailed(path);
    }
  } else if (status.ok()) {
    status = DicomReaderFailed(path);
  }
  if (data_fd >= 0) close(data_fd);
  if (!status.ok()) return status;
  result->dx = read.dx;
  result->dy = read.dy;
  result->dz = read.dz;
  for (int b = 0; b < 256; ++b) result->counts[b] = read.counts[b];
  *volume = result;
  *series = std::move(found);
  *series_in_folder = count;
  *layout = std::move(checked);
  *values = mapping;
  return status;
}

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
