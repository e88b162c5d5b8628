#include "import/analyze.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "import/fio.h"
#include "import/import_failure.h"
#include "import/sample_conversion.h"

namespace {

// Rows are read and converted a slice (or as many rows as fit this many bytes) at a time, so that
// each block costs one read, one seek and sequential writes.
constexpr long kBlockBytes = 1L << 20;

struct CloseFile {
  void operator()(FILE* fp) const { std::fclose(fp); }
};
using File = std::unique_ptr<FILE, CloseFile>;

struct FreeBuffer {
  void operator()(unsigned char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char, FreeBuffer>;

[[noreturn]] void ReadError() {
  ImportFailure(4, "** read error.\n");
}
[[noreturn]] void WriteError() {
  ImportFailure(4, "** write error.\n");
}

// The image file sits beside the header under the same name; its extension is tried in the
// three spellings that occur in practice.
File OpenImageFile(const char* hdr_path) {
  std::string name(hdr_path);
  if (name.size() < 3) return nullptr;
  for (const char* extension : {"img", "IMG", "Img"}) {
    name.replace(name.size() - 3, 3, extension);
    if (FILE* fp = std::fopen(name.c_str(), "rb")) return File(fp);
  }
  return nullptr;
}

// How samples are read from the file; 32-bit integers and floats are read alike.
SampleKind StoredKindOf(const AnalyzeHeader& h) {
  if (h.bitpix == 8) return SampleKind::kUnsigned8;
  if (h.bitpix == 16) return SampleKind::kSigned16;
  return SampleKind::kSigned32;
}

// How samples are converted; refuses 32-bit samples of an unknown type.
SampleKind SampleKindOf(const AnalyzeHeader& h) {
  if (h.bitpix == 8) return SampleKind::kUnsigned8;
  if (h.bitpix == 16) return SampleKind::kSigned16;
  if (h.datatype == 8) return SampleKind::kSigned32;
  if (h.datatype == 16) return SampleKind::kFloat32;
  ImportFailure(4, "** unknown datatype %d.\n", h.datatype);
}

bool IsOutputDepth(int bits) {
  return bits == 8 || bits == 16 || bits == 32;
}

// Walks the volume's rows in file order, a block of rows of one slice at a time, in one buffer
// that holds a block both as stored and as converted.
class RowBlocks {
 public:
  RowBlocks(FILE* image, SampleKind stored_kind, bool swap, int bits)
      : image_(image),
        stored_bytes_(StoredSampleBytes(stored_kind)),
        swap_(swap),
        columns_(hdr.dim[1]),
        rows_(hdr.dim[2]) {
    const int sample_bytes =
        IsOutputDepth(bits) ? ConversionBytesPerSample(stored_kind, bits) : stored_bytes_;
    const long row_bytes = static_cast<long>(sample_bytes) * columns_;
    block_rows_ = static_cast<int>(std::max(1L, std::min<long>(rows_, kBlockBytes / row_bytes)));
    buffer_.reset(static_cast<unsigned char*>(std::malloc(row_bytes * block_rows_)));
    if (!buffer_) ImportFailure(3, "** malloc error.\n");
  }

  int block_rows() const { return block_rows_; }
  int columns() const { return columns_; }
  bool swap() const { return swap_; }
  unsigned char* data() { return buffer_.get(); }

  // Reads the next `count` rows as stored; returns how many arrived complete.
  int Read(int count) {
    const size_t wanted = static_cast<size_t>(columns_) * count;
    const size_t got = std::fread(buffer_.get(), stored_bytes_, wanted, image_);
    return static_cast<int>(got / columns_);
  }

 private:
  FILE* image_;
  int stored_bytes_;
  bool swap_;
  int columns_;
  int rows_;
  int block_rows_;
  Buffer buffer_;
};

VolumeMaximum FindMaximum(RowBlocks& blocks, SampleKind kind) {
  VolumeMaximum maximum;
  const int rows = hdr.dim[2];
  for (int z = 0; z < hdr.dim[3]; ++z) {
    for (int y0 = 0; y0 < rows; y0 += blocks.block_rows()) {
      const int count = std::min(blocks.block_rows(), rows - y0);
      if (blocks.Read(count) < count) ReadError();
      UpdateMaximum(blocks.data(), count * blocks.columns(), kind, blocks.swap(), maximum);
    }
  }
  return maximum;
}

// Exchanges two equal, separate byte ranges through a small stack area.
void SwapBytes(unsigned char* a, unsigned char* b, long n) {
  unsigned char chunk[4096];
  for (long done = 0; done < n; done += sizeof chunk) {
    const size_t step = static_cast<size_t>(std::min<long>(sizeof chunk, n - done));
    std::memcpy(chunk, a + done, step);
    std::memcpy(a + done, b + done, step);
    std::memcpy(b + done, chunk, step);
  }
}

// Puts the block's `count` converted rows, `row_bytes` each, last row first: the order in which
// they follow each other in the flipped output.
void ReverseRows(unsigned char* rows, int count, long row_bytes) {
  for (int r = 0; r < count / 2; ++r) {
    SwapBytes(rows + row_bytes * r, rows + row_bytes * (count - 1 - r), row_bytes);
  }
}

void ConvertRows(RowBlocks& blocks, SampleKind kind, const VolumeMaximum& maximum, FILE* out,
                 int bits, long data_start) {
  const int rows = hdr.dim[2];
  for (int z = 0; z < hdr.dim[3]; ++z) {
    for (int y0 = 0; y0 < rows; y0 += blocks.block_rows()) {
      const int count = std::min(blocks.block_rows(), rows - y0);
      const int complete = blocks.Read(count);
      // A depth with no conversion fails at the first row that was read in full.
      if (!IsOutputDepth(bits) && complete > 0) WriteError();
      if (complete < count) ReadError();
      const int samples = count * blocks.columns();
      ConvertSamples(blocks.data(), samples, kind, blocks.swap(), bits, maximum);
      ReverseRows(blocks.data(), count, static_cast<long>(blocks.columns()) * (bits / 8));
      // The block's last row comes first in the output, and its rows follow one another there.
      if (fgoto_0(0, y0 + count - 1, z, out, bits, data_start) != 0) WriteError();
      const size_t written = std::fwrite(blocks.data(), bits / 8, samples, out);
      if (written != static_cast<size_t>(samples)) WriteError();
    }
  }
}

}  // namespace

int read_analyze(const char* hdr_path, const char* out_path, int bits) {
  read_hdr(hdr_path, bits);
  return read_img(hdr_path, out_path, bits);
}

int read_img(const char* hdr_path, const char* out_path, int bits) {
  File image = OpenImageFile(hdr_path);
  if (!image) ImportFailure(2, "** unable to open .img file.\n");

  File out(std::fopen(out_path, "wb"));
  if (!out) ImportFailure(2, "** unable to open %s for writing.\n", out_path);

  if (std::fprintf(out.get(), "SCN\n%d %d %d\n%.4f %.4f %.4f\n%d\n", hdr.dim[1], hdr.dim[2],
                   hdr.dim[3], hdr.pixdim[0], hdr.pixdim[1], hdr.pixdim[2], bits) < 0) {
    WriteError();
  }
  const long data_start = std::ftell(out.get());

  if (fio_big_endian < 0) fio_init();
  const bool swap = (hdr.big_endian != 0) != (fio_big_endian != 0);
  RowBlocks blocks(image.get(), StoredKindOf(hdr), swap, bits);
  const SampleKind kind = SampleKindOf(hdr);
  VolumeMaximum maximum;
  if (hdr.bitpix == 32) {
    if (kind == SampleKind::kFloat32) {
      std::fprintf(stderr, "warning: converting floating-point data to integer.\n");
    }
    maximum = FindMaximum(blocks, kind);
    if (std::fseek(image.get(), 0, SEEK_SET) != 0) ReadError();
  }
  ConvertRows(blocks, kind, maximum, out.get(), bits, data_start);

  image.reset();
  // Buffered samples reach the disk only here, so a failed close is a failed write.
  if (std::fclose(out.release()) != 0) WriteError();
  return 0;
}

int fgoto_0(int x, int y, int z, FILE* fp, int bits, long base) {
  // Every step is checked: the offset of a voxel outside the volume, or past what a long holds,
  // is refused rather than wrapped.
  const std::int64_t columns = hdr.dim[1];
  const std::int64_t rows = hdr.dim[2];
  std::int64_t row_start, slice_start, voxel, offset;
  if (base < 0 || __builtin_mul_overflow(columns, rows - 1 - y, &row_start) ||
      __builtin_mul_overflow(columns * rows, static_cast<std::int64_t>(z), &slice_start) ||
      __builtin_add_overflow(row_start, slice_start, &voxel) ||
      __builtin_add_overflow(voxel, static_cast<std::int64_t>(x), &voxel) ||
      __builtin_mul_overflow(voxel, static_cast<std::int64_t>(bits / 8), &offset) ||
      __builtin_add_overflow(offset, static_cast<std::int64_t>(base), &offset) || offset < 0 ||
      offset > LONG_MAX) {
    return -1;
  }
  return std::fseek(fp, static_cast<long>(offset), SEEK_SET);
}
