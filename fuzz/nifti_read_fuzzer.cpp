// Fuzz target: a NIfTI volume, read for marking by the streamed read and by the whole-volume read
// it replaced, which must agree on every input. The input's first byte picks how the rest is laid
// out: 0 a .nii file; 1 a .nii.gz file of the rest gzipped; 2 a .nii.gz file of the rest as it is
// (a gzip stream, broken or not); 3 a .hdr/.img pair, split where the header's own size says
// (348 or 540 bytes and the 4 bytes of the extension flag); 4 that pair, both gzipped.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/support/check.h"
#include "fuzz/support/scratch_dir.h"
#include "imagecore/scene.h"
#include "import/nifti_volume.h"
#include "marking/open/nifti_marked_read.h"
#include "marking/open/volume_for_marking.h"
#include "marking/open/volume_geometry.h"

namespace {

constexpr std::size_t kFuzzAllocationLimit = std::size_t{4} << 20;

void WriteGzipped(const std::string& path, const unsigned char* data, std::size_t size) {
  gzFile file = gzopen(path.c_str(), "wb1");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(size == 0 || gzwrite(file, data, static_cast<unsigned>(size)) == static_cast<int>(size));
  FUZZ_CHECK(gzclose(file) == Z_OK);
}

// Where the pair's header ends: after its own size, read in either byte order, and the
// extension flag.
std::size_t PairHeaderBytes(const unsigned char* data, std::size_t size) {
  std::size_t header = 348;
  if (size >= 4) {
    const bool version2 = (data[0] == 0x1C && data[1] == 0x02) || (data[3] == 0x1C && data[2] == 0x02);
    if (version2) header = 540;
  }
  return std::min(size, header + 4);
}

// Writes the volume the input describes and returns the path to open.
std::string WriteVolume(const unsigned char* data, std::size_t size) {
  const int layout = size == 0 ? 0 : data[0] % 5;
  if (size > 0) {
    ++data;
    --size;
  }
  const std::string stem = ScratchDir() + "/volume";
  for (const char* ext : {".nii", ".nii.gz", ".hdr", ".img", ".hdr.gz", ".img.gz"})
    std::remove((stem + ext).c_str());
  switch (layout) {
    case 0:
      WriteWholeFile(stem + ".nii", data, size);
      return stem + ".nii";
    case 1:
      WriteGzipped(stem + ".nii.gz", data, size);
      return stem + ".nii.gz";
    case 2:
      WriteWholeFile(stem + ".nii.gz", data, size);
      return stem + ".nii.gz";
    case 3: {
      const std::size_t header = PairHeaderBytes(data, size);
      WriteWholeFile(stem + ".hdr", data, header);
      WriteWholeFile(stem + ".img", data + header, size - header);
      return stem + ".hdr";
    }
    default: {
      const std::size_t header = PairHeaderBytes(data, size);
      WriteGzipped(stem + ".hdr.gz", data, header);
      WriteGzipped(stem + ".img.gz", data + header, size - header);
      return stem + ".hdr.gz";
    }
  }
}

void CheckRefusal(const ReadStatus& status) {
  FUZZ_CHECK(status.exit_status == 2);
  FUZZ_CHECK(!status.message.empty());
  FUZZ_CHECK(status.message.find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetAllocationLimitBytes(kFuzzAllocationLimit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string path = WriteVolume(data, size);

  // The whole-volume read and its stretch, as the open used to go.
  NiftiVolume whole;
  const ReadStatus whole_status = TryReadNifti(path.c_str(), &whole);
  MarkedVolume* want = nullptr;
  if (whole_status.ok()) FUZZ_CHECK(MarkedVolumeFromScene(whole.scene, &want).ok());
  DestroyScene(whole.scene);
  const OwnedMarkedVolume wanted(want);

  MarkedVolume* got = nullptr;
  NiftiHeader header;
  ValueMapping mapping{};
  const ReadStatus status = ReadMarkedNifti(path.c_str(), nullptr, &got, &header, &mapping);
  const OwnedMarkedVolume owned(got);
  FUZZ_CHECK(status.exit_status == whole_status.exit_status);
  FUZZ_CHECK(status.message == whole_status.message);
  if (!status.ok()) {
    CheckRefusal(status);
    FUZZ_CHECK(got == nullptr);
  } else {
    const int64_t n = int64_t{got->stored.size[0]} * got->stored.size[1] * got->stored.size[2];
    for (int a = 0; a < 3; ++a) FUZZ_CHECK(got->stored.size[a] == want->stored.size[a]);
    FUZZ_CHECK(std::memcmp(got->values, want->values, static_cast<std::size_t>(n)) == 0);
    FUZZ_CHECK(std::memcmp(got->counts, want->counts, sizeof got->counts) == 0);
    FUZZ_CHECK(mapping.exact == whole.values.exact);
    FUZZ_CHECK(header.volume_count == whole.header.volume_count);

    // The header alone gives the same grid.
    VolumeGeometry geometry;
    if (ReadVolumeGeometry(path, &geometry).ok()) {
      for (int a = 0; a < 3; ++a) FUZZ_CHECK(geometry.size[a] == got->stored.size[a]);
      FUZZ_CHECK(geometry.has_scanner == header.has_affine);
    }
  }

  // The one read for marking goes through whichever reader the kind table names.
  OpenedVolume opened;
  const ReadStatus marking = ReadVolumeForMarking(path, nullptr, &opened);
  FUZZ_CHECK(marking.ok() == (opened.volume != nullptr));
  if (!marking.ok()) FUZZ_CHECK(marking.message.find('\n') == std::string::npos);
  return 0;
}
