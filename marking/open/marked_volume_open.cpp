#include "marking/open/marked_volume_open.h"

#include <cstdio>
#include <memory>

#include "imagecore/byte_order.h"
#include "imagecore/error.h"
#include "imagecore/regular_file.h"
#include "imagecore/scn_file.h"
#include "import/analyze.h"

namespace {

struct CloseFile {
  void operator()(FILE* fp) const { std::fclose(fp); }
};
using File = std::unique_ptr<FILE, CloseFile>;

void SetVoxelSizes(MarkedVolume* volume, float dx, float dy, float dz) {
  volume->dx = dx;
  volume->dy = dy;
  volume->dz = dz;
}

// A scene of 32-bit samples is rare and may hold negative values: it is read whole by the SCN
// reader and stretched from memory.
ReadStatus ReadWideScene(const char* path, MarkedVolume** volume) {
  Scene* scene = nullptr;
  ReadStatus status = TryReadScene(path, &scene);
  if (!status.ok()) return status;
  status = MarkedVolumeFromScene(scene, volume);
  DestroyScene(scene);
  return status;
}

}  // namespace

ReadStatus ReadMarkedScene(const char* path, MarkedVolume** volume, const ReadProgress& progress) {
  *volume = nullptr;
  SceneHeader header;
  ReadStatus status = TryReadSceneHeader(path, &header);
  if (!status.ok()) return status;
  if (header.depth != 8 && header.depth != 16) return ReadWideScene(path, volume);

  FILE* opened = nullptr;
  const InputOpen how = OpenInputFile(path, &opened);
  if (how == InputOpen::kSpecial) return ErrorStatus("Not a regular file", "ReadScene");
  if (how != InputOpen::kOpened) return ErrorStatus("Cannot open file", "ReadScene");
  const File file(opened);
  // The samples are unsigned and little-endian; the conversion of signed 16-bit samples to 16 bits
  // leaves their bit patterns as they are.
  const StoredSamples samples{fileno(file.get()),
                              header.data_offset,
                              StoredSize{{header.xsize, header.ysize, header.zsize}},
                              header.depth == 8 ? SampleKind::kUnsigned8 : SampleKind::kSigned16,
                              kHostIsBigEndian,
                              false,
                              false};
  status = ReadStretchedSamples(samples, volume, progress);
  if (status.ok()) SetVoxelSizes(*volume, header.dx, header.dy, header.dz);
  return status;
}

ReadStatus ReadMarkedAnalyze(const char* hdr_path, MarkedVolume** volume,
                             const ReadProgress& progress) {
  *volume = nullptr;
  AnalyzeHeader header;
  ReadStatus status = TryReadAnalyzeHeader(hdr_path, &header);
  if (!status.ok()) return status;
  FILE* opened = nullptr;
  status = TryOpenAnalyzeImage(hdr_path, &opened);
  if (!status.ok()) return status;
  const File image(opened);
  SampleKind kind = SampleKind::kSigned16;
  status = TryAnalyzeSampleKind(header, &kind);
  if (!status.ok()) return status;

  // The image file holds the samples from its first byte, each slice's rows bottom up.
  const StoredSamples samples{fileno(image.get()),
                              0,
                              StoredSize{{header.dim[1], header.dim[2], header.dim[3]}},
                              kind,
                              (header.big_endian != 0) != kHostIsBigEndian,
                              true,
                              true};
  status = ReadStretchedSamples(samples, volume, progress);
  if (status.ok()) SetVoxelSizes(*volume, header.pixdim[0], header.pixdim[1], header.pixdim[2]);
  return status;
}
