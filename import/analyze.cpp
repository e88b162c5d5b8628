#include "import/analyze.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "imagecore/error.h"
#include "imagecore/regular_file.h"
#include "import/fio.h"
#include "import/import_failure.h"
#include "import/sample_conversion.h"
#include "marking/files/safe_file_write.h"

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

ReadStatus ReadError() {
  return ImportFailed(4, "** read error.");
}
ReadStatus WriteError() {
  return ImportFailed(4, "** write error.");
}

// The image file sits beside the header under the same name; its extension is tried in the
// three spellings that occur in practice. On success *image is open and *name is its path.
ReadStatus OpenImageFile(const char* hdr_path, File* image, std::string* name) {
  std::string candidate(hdr_path);
  std::string first;
  int first_error = ENOENT;
  if (candidate.size() >= 3) {
    for (const char* extension : {"img", "IMG", "Img"}) {
      candidate.replace(candidate.size() - 3, 3, extension);
      FILE* fp = nullptr;
      const InputOpen opened = OpenInputFile(candidate.c_str(), &fp);
      if (opened == InputOpen::kSpecial) {
        return ImportFailed(2, "** %s is not a regular file.", candidate.c_str());
      }
      if (opened == InputOpen::kOpened) {
        image->reset(fp);
        *name = candidate;
        return ReadStatus::Ok();
      }
      // The usual spelling and its reason are what the user needs to hear.
      if (first.empty()) {
        first = candidate;
        first_error = errno;
      }
    }
  }
  if (first.empty()) first = candidate + ".img";
  return ImportFailed(2, "** unable to open the image file %s: %s.", first.c_str(),
                      std::strerror(first_error));
}

// Converting onto one of the inputs would destroy it while it is being read.
ReadStatus CheckOutputIsNoInput(const char* out_path, const char* hdr_path,
                                const std::string& image_path) {
  for (const char* input : {hdr_path, image_path.c_str()}) {
    if (IsSameFile(out_path, input)) {
      return ImportFailed(2, "** %s is the same file as %s, I won't overwrite it.", out_path,
                          input);
    }
  }
  return ReadStatus::Ok();
}

// How samples are read from the file; 32-bit integers and floats are read alike.
SampleKind StoredKindOf(const AnalyzeHeader& h) {
  if (h.bitpix == 8) return SampleKind::kUnsigned8;
  if (h.bitpix == 16) return SampleKind::kSigned16;
  return SampleKind::kSigned32;
}

// How samples are converted; refuses 32-bit samples of an unknown type.
ReadStatus SampleKindOf(const AnalyzeHeader& h, SampleKind* kind) {
  if (h.bitpix == 8) {
    *kind = SampleKind::kUnsigned8;
  } else if (h.bitpix == 16) {
    *kind = SampleKind::kSigned16;
  } else if (h.datatype == 8) {
    *kind = SampleKind::kSigned32;
  } else if (h.datatype == 16) {
    *kind = SampleKind::kFloat32;
  } else {
    return ImportFailed(4, "** unknown datatype %d.", h.datatype);
  }
  return ReadStatus::Ok();
}

// Whether the output path names a regular file or nothing (through any symbolic links), and
// then the path of what is replaced: the file a link leads to, not the link.
bool ReplaceableOutput(const char* out_path, std::string* target) {
  *target = out_path;
  char resolved[PATH_MAX];
  struct stat info;
  if (lstat(out_path, &info) != 0) return true;
  if (S_ISLNK(info.st_mode)) {
    if (stat(out_path, &info) != 0) return false;  // a dangling link: written as before
    if (realpath(out_path, resolved) == nullptr) return false;
    *target = resolved;
  }
  return S_ISREG(info.st_mode);
}

bool IsOutputDepth(int bits) {
  return bits == 8 || bits == 16 || bits == 32;
}

// Walks the volume's rows in file order, a block of rows of one slice at a time, in one buffer
// that holds a block both as stored and as converted.
class RowBlocks {
 public:
  RowBlocks(const AnalyzeHeader& header, FILE* image, SampleKind stored_kind, bool swap, int bits)
      : image_(image),
        stored_bytes_(StoredSampleBytes(stored_kind)),
        swap_(swap),
        columns_(header.dim[1]),
        rows_(header.dim[2]),
        slices_(header.dim[3]) {
    const int sample_bytes =
        IsOutputDepth(bits) ? ConversionBytesPerSample(stored_kind, bits) : stored_bytes_;
    const long row_bytes = static_cast<long>(sample_bytes) * columns_;
    block_rows_ = static_cast<int>(std::max(1L, std::min<long>(rows_, kBlockBytes / row_bytes)));
    buffer_.reset(static_cast<unsigned char*>(std::malloc(row_bytes * block_rows_)));
  }

  // False when the buffer could not be allocated.
  bool ready() const { return buffer_ != nullptr; }
  int rows() const { return rows_; }
  int slices() const { return slices_; }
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
  int slices_;
  int block_rows_;
  Buffer buffer_;
};

ReadStatus FindMaximum(RowBlocks& blocks, SampleKind kind, VolumeMaximum* maximum) {
  const int rows = blocks.rows();
  for (int z = 0; z < blocks.slices(); ++z) {
    for (int y0 = 0; y0 < rows; y0 += blocks.block_rows()) {
      const int count = std::min(blocks.block_rows(), rows - y0);
      if (blocks.Read(count) < count) return ReadError();
      UpdateMaximum(blocks.data(), count * blocks.columns(), kind, blocks.swap(), *maximum);
    }
  }
  return ReadStatus::Ok();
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

ReadStatus ConvertRows(const AnalyzeHeader& header, RowBlocks& blocks, SampleKind kind,
                       const VolumeMaximum& maximum, FILE* out, int bits, long data_start) {
  const int rows = blocks.rows();
  for (int z = 0; z < blocks.slices(); ++z) {
    for (int y0 = 0; y0 < rows; y0 += blocks.block_rows()) {
      const int count = std::min(blocks.block_rows(), rows - y0);
      const int complete = blocks.Read(count);
      // A depth with no conversion fails at the first row that was read in full.
      if (!IsOutputDepth(bits) && complete > 0) return WriteError();
      if (complete < count) return ReadError();
      const int samples = count * blocks.columns();
      ConvertSamples(blocks.data(), samples, kind, blocks.swap(), bits, maximum);
      ReverseRows(blocks.data(), count, static_cast<long>(blocks.columns()) * (bits / 8));
      // The block's last row comes first in the output, and its rows follow one another there.
      if (SeekFlippedVoxel(header, 0, y0 + count - 1, z, out, bits, data_start) != 0) {
        return WriteError();
      }
      const size_t written = std::fwrite(blocks.data(), bits / 8, samples, out);
      if (written != static_cast<size_t>(samples)) return WriteError();
    }
  }
  return ReadStatus::Ok();
}

}  // namespace

ReadStatus TryConvertAnalyzeImage(const AnalyzeHeader& header, const char* hdr_path,
                                  const char* out_path, int bits) {
  File image;
  std::string image_path;
  ReadStatus status = OpenImageFile(hdr_path, &image, &image_path);
  if (!status.ok()) return status;
  status = CheckOutputIsNoInput(out_path, hdr_path, image_path);
  if (!status.ok()) return status;

  // A regular file (or nothing) at the output is replaced only by a complete conversion; a
  // device or pipe there is written directly, as it holds nothing to lose.
  std::string target;
  const bool in_place = ReplaceableOutput(out_path, &target);
  FileReplacement replacement;
  std::string problem;
  File out(in_place ? nullptr : std::fopen(out_path, "wb"));
  int open_error = errno;
  if (in_place && replacement.Begin(target, ReplaceOptions(), &problem)) {
    const int fd = dup(replacement.fd());
    out.reset(fd < 0 ? nullptr : fdopen(fd, "wb"));
    open_error = errno;
    if (!out && fd >= 0) close(fd);
  } else if (in_place) {
    // The replacement's message ends in the system's reason.
    problem = problem.substr(problem.rfind(": ") + 2);
  }
  if (!out) {
    return ImportFailed(2, "** unable to open %s for writing: %s.", out_path,
                        problem.empty() ? std::strerror(open_error) : problem.c_str());
  }

  if (std::fprintf(out.get(), "SCN\n%d %d %d\n%.4f %.4f %.4f\n%d\n", header.dim[1], header.dim[2],
                   header.dim[3], header.pixdim[0], header.pixdim[1], header.pixdim[2], bits) < 0) {
    return WriteError();
  }
  const long data_start = std::ftell(out.get());

  if (fio_big_endian < 0) fio_init();
  const bool swap = (header.big_endian != 0) != (fio_big_endian != 0);
  RowBlocks blocks(header, image.get(), StoredKindOf(header), swap, bits);
  if (!blocks.ready()) return ImportFailed(3, "** malloc error.");
  SampleKind kind = SampleKind::kUnsigned8;
  status = SampleKindOf(header, &kind);
  if (!status.ok()) return status;
  VolumeMaximum maximum;
  if (header.bitpix == 32) {
    if (kind == SampleKind::kFloat32) {
      std::fprintf(stderr, "warning: converting floating-point data to integer.\n");
    }
    status = FindMaximum(blocks, kind, &maximum);
    if (!status.ok()) return status;
    if (std::fseek(image.get(), 0, SEEK_SET) != 0) return ReadError();
  }
  status = ConvertRows(header, blocks, kind, maximum, out.get(), bits, data_start);
  if (!status.ok()) return status;

  image.reset();
  // Buffered samples reach the disk only here, so a failed close is a failed write.
  if (std::fclose(out.release()) != 0) return WriteError();
  if (in_place && replacement.Commit(nullptr, &problem) != WriteOutcome::kWritten) {
    return WriteError();
  }
  return ReadStatus::Ok();
}

ReadStatus TryOpenAnalyzeImage(const char* hdr_path, FILE** image) {
  File opened;
  std::string name;
  const ReadStatus status = OpenImageFile(hdr_path, &opened, &name);
  *image = opened.release();
  return status;
}

ReadStatus TryAnalyzeSampleKind(const AnalyzeHeader& header, SampleKind* kind) {
  return SampleKindOf(header, kind);
}

ReadStatus TryConvertAnalyze(const char* hdr_path, const char* out_path, int bits,
                             AnalyzeHeader* header_out) {
  AnalyzeHeader header;
  const ReadStatus status = TryReadAnalyzeHeader(hdr_path, &header);
  if (!status.ok()) return status;
  if (header_out != nullptr) *header_out = header;
  return TryConvertAnalyzeImage(header, hdr_path, out_path, bits);
}

int read_analyze(const char* hdr_path, const char* out_path, int bits) {
  read_hdr(hdr_path, bits);
  return read_img(hdr_path, out_path, bits);
}

int read_img(const char* hdr_path, const char* out_path, int bits) {
  const ReadStatus status = TryConvertAnalyzeImage(hdr, hdr_path, out_path, bits);
  if (!status.ok()) ExitWithStatus(status);
  return 0;
}

int SeekFlippedVoxel(const AnalyzeHeader& header, int x, int y, int z, FILE* fp, int bits,
                     long base) {
  // Every step is checked: the offset of a voxel outside the volume, or past what a long holds,
  // is refused rather than wrapped.
  const std::int64_t columns = header.dim[1];
  const std::int64_t rows = header.dim[2];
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

int fgoto_0(int x, int y, int z, FILE* fp, int bits, long base) {
  return SeekFlippedVoxel(hdr, x, y, z, fp, bits, base);
}
