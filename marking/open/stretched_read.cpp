#include "marking/open/stretched_read.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "marking/open/value_stretch.h"

namespace {

// Samples per block: small enough that a block and its converted values stay in cache.
constexpr int kBlockSamples = 1 << 17;

struct FreeBytes {
  void operator()(unsigned char* p) const { std::free(p); }
};

// Walks the file's samples block by block, converting each block to 16-bit values, and reports
// the bytes read after each one.
class SampleBlocks {
 public:
  SampleBlocks(const StoredSamples& samples, const ReadProgress& progress, int passes)
      : samples_(samples),
        progress_(progress),
        stored_bytes_(StoredSampleBytes(samples.kind)),
        count_(int64_t{samples.size.size[0]} * samples.size.size[1] * samples.size.size[2]),
        total_bytes_(count_ * stored_bytes_ * passes),
        buffer_(static_cast<unsigned char*>(std::malloc(
            static_cast<size_t>(kBlockSamples) * ConversionBytesPerSample(samples.kind, 16)))) {}

  bool ok() const { return buffer_ != nullptr; }
  int64_t count() const { return count_; }
  const unsigned char* data() const { return buffer_.get(); }

  // Reads `n` samples from sample `first` as stored. False when the file ends before them and
  // a short file fails; otherwise the samples past its end are 0.
  bool Read(int64_t first, int n) {
    unsigned char* out = buffer_.get();
    const size_t wanted = static_cast<size_t>(n) * stored_bytes_;
    const int64_t offset = samples_.offset + first * stored_bytes_;
    size_t got = 0;
    while (got < wanted) {
      const ssize_t r = pread(samples_.fd, out + got, wanted - got, offset + got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    bytes_read_ += static_cast<int64_t>(wanted);
    if (progress_) progress_(bytes_read_, total_bytes_);
    if (got == wanted) return true;
    if (samples_.short_fails) return false;
    // A sample cut short by the end of the file is missing too.
    const size_t complete = got / stored_bytes_ * stored_bytes_;
    std::memset(out + complete, 0, wanted - complete);
    return true;
  }

  // Converts the `n` samples just read into 16-bit values at the start of the buffer.
  void Convert(int n, const VolumeMaximum& maximum) {
    ConvertSamples(buffer_.get(), n, samples_.kind, samples_.swap, 16, maximum);
  }

 private:
  const StoredSamples& samples_;
  const ReadProgress& progress_;
  int stored_bytes_;
  int64_t count_;
  int64_t total_bytes_;
  int64_t bytes_read_ = 0;
  std::unique_ptr<unsigned char, FreeBytes> buffer_;
};

ReadStatus ReadFailure() {
  return ReadStatus::Failed(4, "** read error.");
}

ReadStatus NoBlockMemory() {
  return ReadStatus::Failed(3, "** malloc error.");
}

// What 32-bit samples are scaled by when narrowed to 16 bits: the largest sample of the volume.
bool FindStoredMaximum(SampleBlocks& blocks, SampleKind kind, bool swap, VolumeMaximum* maximum) {
  for (int64_t first = 0; first < blocks.count(); first += kBlockSamples) {
    const int n = static_cast<int>(std::min<int64_t>(kBlockSamples, blocks.count() - first));
    if (!blocks.Read(first, n)) return false;
    UpdateMaximum(blocks.data(), n, kind, swap, *maximum);
  }
  return true;
}

// The largest 16-bit value of the volume, never below 0 (as MaximumValue3 finds it).
bool FindValueMaximum(SampleBlocks& blocks, const VolumeMaximum& stored_maximum, int* maximum) {
  // Independent running maxima in fixed-size steps, which the compiler turns into vector
  // instructions; a single running maximum is a serial chain through every sample.
  constexpr int kLanes = 32;
  uint16_t lanes[kLanes] = {};
  for (int64_t first = 0; first < blocks.count(); first += kBlockSamples) {
    const int n = static_cast<int>(std::min<int64_t>(kBlockSamples, blocks.count() - first));
    if (!blocks.Read(first, n)) return false;
    blocks.Convert(n, stored_maximum);
    const unsigned char* converted = blocks.data();
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
      for (int j = 0; j < kLanes; ++j) lanes[j] = std::max(lanes[j], Value16(converted, i + j));
    }
    for (; i < n; ++i) lanes[0] = std::max(lanes[0], Value16(converted, i));
  }
  *maximum = *std::max_element(lanes, lanes + kLanes);
  return true;
}

bool WriteStretched(SampleBlocks& blocks, const StoredSamples& samples,
                    const VolumeMaximum& stored_maximum, ValueStretch& stretch,
                    MarkedVolume* volume) {
  const int64_t columns = samples.size.size[0];
  const int64_t rows = samples.size.size[1];
  for (int64_t first = 0; first < blocks.count(); first += kBlockSamples) {
    const int n = static_cast<int>(std::min<int64_t>(kBlockSamples, blocks.count() - first));
    if (!blocks.Read(first, n)) return false;
    blocks.Convert(n, stored_maximum);
    // The block is cut where its rows end, since a flipped row lands elsewhere in its slice.
    for (int done = 0; done < n;) {
      const int64_t sample = first + done;
      const int64_t row = sample / columns;
      const int64_t x = sample % columns;
      const int run = static_cast<int>(std::min<int64_t>(n - done, columns - x));
      const int64_t y = row % rows;
      const int64_t target_row = samples.flip_rows ? row - y + (rows - 1 - y) : row;
      stretch.Values16(blocks.data() + 2 * static_cast<int64_t>(done), run,
                       volume->values + target_row * columns + x);
      done += run;
    }
  }
  stretch.CountsInto(volume);
  return true;
}

}  // namespace

ReadStatus ReadStretchedSamples(const StoredSamples& samples, MarkedVolume** volume,
                                const ReadProgress& progress) {
  *volume = nullptr;
  MarkedVolume* result = nullptr;
  ReadStatus status = CreateMarkedVolume(samples.size, &result);
  if (!status.ok()) return status;

  // 32-bit samples take one more pass: their narrowing depends on the largest of them.
  const bool wide = StoredSampleBytes(samples.kind) == 4;
  SampleBlocks blocks(samples, progress, wide ? 3 : 2);
  if (!blocks.ok()) {
    DestroyMarkedVolume(result);
    return NoBlockMemory();
  }
  VolumeMaximum stored_maximum;
  int maximum = 0;
  bool read = (!wide || FindStoredMaximum(blocks, samples.kind, samples.swap, &stored_maximum)) &&
              FindValueMaximum(blocks, stored_maximum, &maximum);
  if (read) {
    ValueStretch stretch(maximum);
    read = WriteStretched(blocks, samples, stored_maximum, stretch, result);
  }
  if (!read) {
    DestroyMarkedVolume(result);
    return ReadFailure();
  }
  *volume = result;
  return ReadStatus::Ok();
}

ReadStatus MarkedVolumeFromScene(const Scene* scene, MarkedVolume** volume) {
  *volume = nullptr;
  MarkedVolume* result = nullptr;
  const ReadStatus status =
      CreateMarkedVolume(StoredSize{{scene->xsize, scene->ysize, scene->zsize}}, &result);
  if (!status.ok()) return status;
  result->dx = scene->dx;
  result->dy = scene->dy;
  result->dz = scene->dz;

  const int64_t n = int64_t{scene->xsize} * scene->ysize * scene->zsize;
  int maximum = 0;
  for (int64_t i = 0; i < n; ++i) maximum = std::max(maximum, scene->data[i]);
  ValueStretch stretch(maximum);
  std::vector<int> block(kBlockSamples);
  for (int64_t first = 0; first < n; first += kBlockSamples) {
    const int count = static_cast<int>(std::min<int64_t>(kBlockSamples, n - first));
    std::copy(scene->data + first, scene->data + first + count, block.begin());
    stretch.Ints(block.data(), count, result->values + first);
  }
  stretch.CountsInto(result);
  *volume = result;
  return ReadStatus::Ok();
}
