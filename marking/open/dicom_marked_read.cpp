/*
 * Reads a DICOM series into the 8-bit marked volume, either in this process or in a separate
 * reader program. ReadMarkedDicom checks the series first. Slices rescaled each their own way go
 * through a scene. Otherwise the raw samples are read into the volume's own values, their range is
 * gathered, and they are stretched in place. AnswerReadMarkedDicom runs in the reader program: it
 * sends the stored size and values in bulk, then a reply with the status, series, series count,
 * layout, mapping, voxel sizes and counts. ReadMarkedDicomApart reads that reply back in the same
 * order, into a volume its bulk receiver created.
 */
#include "marking/open/dicom_marked_read.h"

#include <cstdint>
#include <string>

#include "import/dicom_apart.h"
#include "import/dicom_refusal.h"
#include "marking/open/kept_samples_stretch.h"

namespace {

// The grid's sizes are narrowed to the volume's float fields. Both read paths call this after
// their read succeeds.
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
  // The scene is destroyed whether or not the conversion succeeded. A failed conversion is then
  // reported as a lack of memory.
  DestroyScene(read.scene);
  if (!status.ok()) return RefuseDicom("Not enough memory to read " + DicomSeriesName(series));
  *values = read.values;
  return status;
}

// The first size is widened before multiplying, so the product is formed in size_t rather than
// int.
size_t VoxelCount(const StoredSize& size) {
  return static_cast<size_t>(size.size[0]) * size.size[1] * size.size[2];
}

}  // namespace

std::string AnswerReadMarkedDicom(const std::string& path, ChildLink& link) {
  DicomSeriesEntry series;
  int count = 0;
  ReadStatus status = FindDicomSeriesOfPath(path, &series, &count);
  MarkedVolume* volume = nullptr;
  DicomSeriesLayout layout;
  // Starts as the exact mapping, which is kept if the read never reaches a mapping.
  ValueMapping values{true, 0.0, 0.0};
  if (status.ok()) {
    status = ReadMarkedDicom(
        series, [&link](int64_t done, int64_t total) { link.Progress(done, total); }, &volume,
        &layout, &values);
  }
  if (status.ok()) {
    ReplyWriter about;
    about.Plain(volume->stored);
    // The values go out in bulk ahead of the reply. A failed send turns the status into the
    // reader-failed refusal, so the reply then holds the status alone.
    if (!link.SendBulk(about.Take(), volume->values, VoxelCount(volume->stored)))
      status = DicomReaderFailed(path);
  }
  ReplyWriter out;
  WriteReply(out, status);
  if (status.ok()) {
    WriteReply(out, series);
    out.Plain(count);
    WriteReply(out, layout);
    // Written in exactly the order that ReadMarkedDicomApart reads these fields back.
    out.Plain(values).Plain(volume->dx).Plain(volume->dy).Plain(volume->dz).Plain(volume->counts);
  }
  DestroyMarkedVolume(volume);
  return out.Take();
}

ReadStatus ReadMarkedDicomApart(const std::string& path, const ReadProgress& progress,
                                MarkedVolume** volume, DicomSeriesEntry* series,
                                int* series_in_folder, DicomSeriesLayout* layout,
                                ValueMapping* values) {
  // Holds the received volume until the whole reply has been read, and hands it to the caller only
  // at the end. Each early return therefore leaves the outputs untouched.
  OwnedMarkedVolume result;
  // The values go straight into the volume the caller gets.
  const BulkReceiver into_volume = [&result](const std::string& about,
                                             size_t n) -> unsigned char* {
    StoredSize stored{};
    ReplyReader in(about);
    in.Plain(&stored);
    MarkedVolume* created = nullptr;
    // Returns null, so that no room is offered, for a second bulk, an unreadable size, a size
    // whose voxel count differs from n, or a creation that fails.
    if (result || !in.ok() || VoxelCount(stored) != n ||
        !CreateMarkedVolume(stored, &created).ok())
      return nullptr;
    result.reset(created);
    return created->values;
  };
  std::string reply;
  if (!CallDicomReader(DicomReaderOperation::kReadMarked, path, progress, &reply, into_volume))
    return DicomReaderFailed(path);
  ReplyReader in(reply);
  ReadStatus status;
  ReadReply(in, &status);
  // A refusal made inside the reader program is passed on as it stands.
  if (!status.ok()) return status;
  DicomSeriesEntry found;
  int count = 0;
  DicomSeriesLayout checked;
  ValueMapping mapping{true, 0.0, 0.0};
  ReadReply(in, &found);
  in.Plain(&count);
  ReadReply(in, &checked);
  in.Plain(&mapping);
  if (!in.ok()) return DicomReaderFailed(path);
  // The reply is well formed but no volume was received. This is reported as the lack of memory
  // that made the receiver refuse.
  if (!result) return RefuseDicom("Not enough memory to read " + DicomSeriesName(found));
  // Voxel sizes and counts are read straight into the received volume, following the mapping as
  // AnswerReadMarkedDicom wrote them.
  in.Plain(&result->dx).Plain(&result->dy).Plain(&result->dz).Plain(&result->counts);
  if (!in.ok()) return DicomReaderFailed(path);
  *volume = result.release();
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
  // Differing rescaling means a single value range cannot be gathered from the stored samples, so
  // the scene read is used.
  if (!checked.same_rescaling) {
    status = ReadThroughScene(series, progress, &result, values);
  } else {
    const DicomGrid& grid = checked.grid;
    const StoredSize size{{grid.columns, grid.rows, static_cast<int>(grid.sorted.size())}};
    // Made with room for checked.sample_bytes per voxel, so the raw samples fit before they are
    // turned into bytes.
    if (!CreateMarkedVolume(size, &result, checked.sample_bytes).ok())
      return RefuseDicom("Not enough memory to read " + DicomSeriesName(series));
    status = ReadDicomSeriesPixels(series, checked, progress, result->values);
    if (!status.ok()) {
      DestroyMarkedVolume(result);
      return status;
    }
    // The first slice's slope and intercept stand for all of them, since this branch is taken only
    // when every slice rescales the same way.
    NiftiValueRange range(checked.datatype, checked.slopes[0], checked.intercepts[0]);
    range.Add(result->values, static_cast<size_t>(size.size[0]) * size.size[1] * size.size[2]);
    StretchKeptSamples(range, checked.sample_bytes, result, values);
  }
  if (!status.ok()) return status;
  // Voxel sizes come from the checked grid on both paths, after the bytes are in place.
  SetVoxelSizes(checked.grid, result);
  *volume = result;
  *layout = std::move(checked);
  return status;
}
