#include "marking/open/marked_volume_open.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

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

// The float samples of an Analyze image, read whole into memory in this machine's byte order;
// false when the image is too short (the conversion's read error) or memory runs out.
ReadStatus ReadFloatImage(FILE* image, const AnalyzeHeader& header, std::vector<float>* samples) {
  const size_t count = static_cast<size_t>(header.dim[1]) * header.dim[2] * header.dim[3];
  try {
    samples->resize(count);
  } catch (const std::bad_alloc&) {
    return ReadStatus::Failed(3, "** malloc error.");
  }
  if (std::fread(samples->data(), 4, count, image) != count) {
    return ReadStatus::Failed(4, "** read error.");
  }
  if ((header.big_endian != 0) != kHostIsBigEndian) {
    for (float& f : *samples) {
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      bits = SwapBytes32(bits);
      std::memcpy(&f, &bits, 4);
    }
  }
  return ReadStatus::Ok();
}

// Float samples with fractions, mapped by the NIfTI value rule into a scene (rows flipped as the
// conversion flips them) and stretched from it. *mapped is false, and nothing is read into
// *volume, when every value is a whole number: the conversion then reads them as they are.
ReadStatus ReadMappedFloatAnalyze(FILE* image, const AnalyzeHeader& header, MarkedVolume** volume,
                                  ValueMapping* values, bool* mapped) {
  *mapped = false;
  std::vector<float> samples;
  ReadStatus status = ReadFloatImage(image, header, &samples);
  if (!status.ok()) return status;
  // Analyze's float code is NIfTI's.
  constexpr int kFloat32Type = 16;
  NiftiValueRange range(kFloat32Type, 0.0, 0.0);
  range.Add(samples.data(), samples.size());
  const ValueMapping mapping = range.Mapping();
  if (mapping.exact) return status;
  Scene* scene = nullptr;
  status = TryCreateScene(header.dim[1], header.dim[2], header.dim[3], &scene);
  if (!status.ok()) return status;
  const size_t columns = static_cast<size_t>(header.dim[1]);
  const int rows = header.dim[2];
  for (int z = 0; z < header.dim[3]; ++z) {
    for (int r = 0; r < rows; ++r) {
      const size_t from = (static_cast<size_t>(z) * rows + r) * columns;
      const size_t to = (static_cast<size_t>(z) * rows + (rows - 1 - r)) * columns;
      ConvertNiftiValues(range, mapping, samples.data() + from, columns, scene->data + to);
    }
  }
  scene->dx = header.pixdim[0];
  scene->dy = header.pixdim[1];
  scene->dz = header.pixdim[2];
  status = MarkedVolumeFromScene(scene, volume);
  DestroyScene(scene);
  *mapped = status.ok();
  if (values != nullptr) *values = mapping;
  return status;
}

}  // namespace

ReadStatus ReadMarkedScene(const char* path, MarkedVolume** volume, const ReadProgress& progress) {
  *volume = nullptr;
  SceneHeader header;
  ReadStatus status = TryReadSceneHeader(path, &header);
  if (status.ok()) status = CheckSceneLength(path, header);
  if (!status.ok()) return status;
  if (header.depth != 8 && header.depth != 16) return ReadWideScene(path, volume);

  FILE* opened = nullptr;
  const InputOpen how = OpenInputFile(path, &opened);
  if (how == InputOpen::kSpecial) return ErrorStatus("Not a regular file", "ReadScene");
  if (how != InputOpen::kOpened) return CannotOpenStatus(path);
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
                             const ReadProgress& progress, ValueMapping* values) {
  *volume = nullptr;
  if (values != nullptr) *values = ValueMapping{true, 0.0, 0.0};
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
  if (kind == SampleKind::kFloat32) {
    bool mapped = false;
    status = ReadMappedFloatAnalyze(image.get(), header, volume, values, &mapped);
    if (!status.ok() || mapped) return status;
  }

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

ReadStatus ReadMarkedAnalyze(const char* hdr_path, MarkedVolume** volume,
                             const ReadProgress& progress) {
  return ReadMarkedAnalyze(hdr_path, volume, progress, nullptr);
}
