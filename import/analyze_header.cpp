/*
 * Reads and writes the few Analyze 7.5 header fields the conversion uses, taking each at its
 * layout offset in the byte order the file itself shows. TryReadAnalyzeHeader opens the file and
 * finds that order by trying sizeof_hdr both ways. It then reads datatype, bitpix, dim and the
 * voxel sizes and refuses volumes it cannot convert, returning a ReadStatus. read_hdr wraps it,
 * handing any failure to ExitWithStatus and filling the global hdr. WriteAnalyzeHeader writes a
 * zeroed header and then the same fields in the stored order.
 */
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "imagecore/error.h"
#include "imagecore/regular_file.h"
#include "import/analyze.h"
#include "import/analyze_header_layout.h"
#include "import/fio.h"
#include "import/import_failure.h"

// Set by read_hdr from the header it read.
AnalyzeHeader hdr;

namespace {

// Room for the SCN text header ahead of the samples when checking that byte offsets fit a long.
constexpr std::int64_t kScnHeaderAllowance = 256;

// The conversion counts samples in int and addresses them as long byte offsets; a volume
// beyond either would wrap, so it is refused before anything is allocated or written.
ReadStatus CheckVolumeSize(const AnalyzeHeader& h) {
  // Extents below 1 are refused before the multiplication, so the product checked below is
  // positive.
  if (h.dim[1] < 1 || h.dim[2] < 1 || h.dim[3] < 1) {
    return ImportFailed(2, "** This volume has a dimension below 1, I can't convert it.");
  }
  // The product is taken in 64 bits: 2048 x 2048 x 1024 gives 4,294,967,296, above INT_MAX, and is
  // refused rather than wrapped.
  const std::int64_t samples = static_cast<std::int64_t>(h.dim[1]) * h.dim[2] * h.dim[3];
  const bool fits_int = samples <= INT_MAX;
  // Dividing by 4 covers the widest, 32-bit sample, and the allowance keeps room for the SCN
  // header ahead of the samples.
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
      return ImportFailed(2, "** unable to open %s for reading: %s.", hdr_path,
                          std::strerror(errno));
    case InputOpen::kSpecial:
      return ImportFailed(2, "** %s is not a regular file.", hdr_path);
  }

  AnalyzeHeader h{};
  int order = 0;
  // The first order is tried; when sizeof_hdr does not read 348 that way, the other order is
  // tried, and a file matching neither is refused.
  h.sizeof_hdr = fio_abs_read_32(fp, kAnalyzeSizeofHdrAt, order);
  if (h.sizeof_hdr != kAnalyzeHeaderBytes) {
    order = 1;
    h.sizeof_hdr = fio_abs_read_32(fp, kAnalyzeSizeofHdrAt, order);
  }
  if (h.sizeof_hdr != kAnalyzeHeaderBytes) {
    std::fclose(fp);
    return ImportFailed(2, "** This is not an Analyze header.");
  }

  h.datatype = fio_abs_read_16(fp, kAnalyzeDatatypeAt, order);
  h.bitpix = fio_abs_read_16(fp, kAnalyzeBitpixAt, order);
  // dim[0] is the rank, dim[1..3] the extents and dim[4] the time points; only these five are
  // read.
  for (int i = 0; i < 5; ++i) h.dim[i] = fio_abs_read_16(fp, kAnalyzeDimAt + 2 * i, order);
  // The file's pixdim[1..3] land in h.pixdim[0..2].
  for (int i = 0; i < 3; ++i) {
    h.pixdim[i] = fio_abs_read_float32(fp, kAnalyzeVoxelSizesAt + 4 * i, order);
  }
  // The file is closed before the checks, so each refusal below returns with nothing left open.
  std::fclose(fp);

  // A rank of 4 is accepted only with a single time point; this check comes first so that a series
  // gets its own message.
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

  // The order found is kept so that WriteAnalyzeHeader writes in the same order, and *header
  // changes only on success.
  h.big_endian = order;
  *header = h;
  return ReadStatus::Ok();
}

bool WriteAnalyzeHeader(const char* path, const AnalyzeHeader& header) {
  FILE* fp = std::fopen(path, "wb");
  if (fp == nullptr) return false;
  const int order = header.big_endian;
  // The zeroes go first so every field not written stays zero; the chain stops at the first failed
  // write.
  bool ok = fio_write_zeroes(fp, kAnalyzeHeaderBytes) == 0 &&
            fio_abs_write_32(fp, kAnalyzeSizeofHdrAt, order, header.sizeof_hdr) == 0 &&
            fio_abs_write_16(fp, kAnalyzeDatatypeAt, order, header.datatype) == 0 &&
            fio_abs_write_16(fp, kAnalyzeBitpixAt, order, header.bitpix) == 0;
  for (int i = 0; i < 5; ++i) {
    ok = ok && fio_abs_write_16(fp, kAnalyzeDimAt + 2 * i, order, header.dim[i]) == 0;
  }
  for (int i = 0; i < 3; ++i) {
    ok = ok && fio_abs_write_float32(fp, kAnalyzeVoxelSizesAt + 4 * i, order, header.pixdim[i]) == 0;
  }
  // The fields reach the disk only here, so a failed close is a failed write.
  return std::fclose(fp) == 0 && ok;
}

// The bits argument is ignored.
void read_hdr(const char* hdr_path, int /*bits*/) {
  AnalyzeHeader h;
  const ReadStatus status = TryReadAnalyzeHeader(hdr_path, &h);
  if (!status.ok()) ExitWithStatus(status);
  hdr = h;
}
