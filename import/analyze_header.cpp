#include <climits>
#include <cstdint>
#include <cstdio>

#include "imagecore/error.h"
#include "imagecore/regular_file.h"
#include "import/analyze.h"
#include "import/fio.h"
#include "import/import_failure.h"

AnalyzeHeader hdr;

namespace {

constexpr int kAnalyzeHeaderSize = 348;

// Room for the SCN text header ahead of the samples when checking that byte offsets fit a long.
constexpr std::int64_t kScnHeaderAllowance = 256;

// The conversion counts samples in int and addresses them as long byte offsets; a volume
// beyond either would wrap, so it is refused before anything is allocated or written.
ReadStatus CheckVolumeSize(const AnalyzeHeader& h) {
  if (h.dim[1] < 1 || h.dim[2] < 1 || h.dim[3] < 1) {
    return ImportFailed(2, "** This volume has a dimension below 1, I can't convert it.");
  }
  const std::int64_t samples = static_cast<std::int64_t>(h.dim[1]) * h.dim[2] * h.dim[3];
  const bool fits_int = samples <= INT_MAX;
  const bool fits_long = samples <= (LONG_MAX - kScnHeaderAllowance) / 4;
  if (!fits_int || !fits_long) {
    return ImportFailed(2, "** This volume has too many samples, I can't convert it.");
  }
  return ReadStatus::Ok();
}

}  // namespace

ReadStatus TryReadAnalyzeHeader(const char* hdr_path, AnalyzeHeader* header) {
  FILE* fp = nullptr;
  switch (OpenInputFile(hdr_path, &fp)) {
    case InputOpen::kOpened:
      break;
    case InputOpen::kCannotOpen:
      return ImportFailed(2, "** unable to open %s for reading.", hdr_path);
    case InputOpen::kSpecial:
      return ImportFailed(2, "** %s is not a regular file.", hdr_path);
  }

  AnalyzeHeader h{};
  int order = 0;
  h.sizeof_hdr = fio_abs_read_32(fp, 0, order);
  if (h.sizeof_hdr != kAnalyzeHeaderSize) {
    order = 1;
    h.sizeof_hdr = fio_abs_read_32(fp, 0, order);
  }
  if (h.sizeof_hdr != kAnalyzeHeaderSize) {
    std::fclose(fp);
    return ImportFailed(2, "** This is not an Analyze header.");
  }

  h.datatype = fio_abs_read_16(fp, 70, order);
  h.bitpix = fio_abs_read_16(fp, 72, order);
  for (int i = 0; i < 5; ++i) h.dim[i] = fio_abs_read_16(fp, 40 + 2 * i, order);
  for (int i = 0; i < 3; ++i) h.pixdim[i] = fio_abs_read_float32(fp, 80 + 4 * i, order);
  std::fclose(fp);

  if (h.dim[0] == 4 && h.dim[4] != 1) {
    return ImportFailed(2, "** This file has a 3D time series, I can't convert it.");
  }
  if (h.dim[0] != 3 && h.dim[0] != 4) {
    return ImportFailed(2, "** This file is not a 3D volume, I can't convert it.");
  }
  if (h.bitpix != 8 && h.bitpix != 16 && h.bitpix != 32) {
    return ImportFailed(2, "** This is %d-bit data, only 8-, 16-bit and 32-bit data are supported.",
                        h.bitpix);
  }
  const ReadStatus size = CheckVolumeSize(h);
  if (!size.ok()) return size;

  h.big_endian = order;
  *header = h;
  return ReadStatus::Ok();
}

void read_hdr(const char* hdr_path, int /*bits*/) {
  AnalyzeHeader h;
  const ReadStatus status = TryReadAnalyzeHeader(hdr_path, &h);
  if (!status.ok()) ExitWithStatus(status);
  hdr = h;
}
