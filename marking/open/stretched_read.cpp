#include "marking/open/stretched_read.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "imagecore/two_halves.h"
#include "marking/open/value_stretch.h"

namespace {

// Samples per block: small enough that a block and its converted values stay in cache.
constexpr int kBlockSamples = 1 << 17;
// Below this many blocks a pass is quicker on one core than the start of a thread.
constexpr int64_t kSplitBlocks = 4;

struct FreeBytes {
  void operator()(unsigned char* p) const { std::free(p); }
};

// The bytes read by every pass and part of the read, and the thread that reports them: the
// caller's, for a progress report may touch its window.
struct ReadCount {
  ReadCount(const ReadProgress& progress, int64_t total_bytes)
      : progress(progress), total_bytes(total_bytes), reporter(std::this_thread::get_id()) {}
  const ReadProgress& progress;
  const int64_t total_bytes;
  const std::thread::id reporter;
  std::atomic<int64_t> bytes_read{0};
  int64_t reported = 0;  // the bytes last reported; the reporter's own

  // Reports the bytes read, from the reporter's thread, when they have changed.
  void Report() {
    const int64_t bytes = bytes_read;
    if (!progress || std::this_thread::get_id() != reporter || bytes == reported) return;
    reported = bytes;
    progress(bytes, total_bytes);
  }
};

// Walks the file's samples block by block, converting each block to 16-bit values, and reports
// the bytes read after each one.
class SampleBlocks {
 public:
  SampleBlocks(const StoredSamples& samples, ReadCount* count)
      : samples_(samples),
        read_count_(*count),
        stored_bytes_(StoredSampleBytes(samples.kind)),
        count_(int64_t{samples.size.size[0]} * samples.size.size[1] * samples.size.size[2]),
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
    read_count_.bytes_read += static_cast<int64_t>(wanted);
    read_count_.Report();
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
  ReadCount& read_count_;
  int stored_bytes_;
  int64_t count_;
  std::unique_ptr<unsigned char, FreeBytes> buffer_;
};

ReadStatus ReadFailure() {
  return ReadStatus::Failed(4, "** read error.");
}

ReadStatus NoBlockMemory() {
  return ReadStatus::Failed(3, "** malloc error.");
}

// What a pass over part of the samples does with its blocks: false when a read fails.
using BlockPass = std::function<bool(int half, SampleBlocks& blocks, int64_t first, int64_t end)>;

// Runs `pass` over the samples, each half of the blocks on its own core, each with its own block
// buffer. False when a read failed; *no_memory set when a block buffer could not be had.
bool PassInHalves(const StoredSamples& samples, ReadCount* count, const BlockPass& pass,
                  bool* no_memory) {
  const int64_t total = int64_t{samples.size.size[0]} * samples.size.size[1] * samples.size.size[2];
  const int64_t blocks = (total + kBlockSamples - 1) / kBlockSamples;
  bool read[2] = {true, true}, memory[2] = {true, true};
  SplitInTwo(blocks, kSplitBlocks, [&](int half, int64_t begin, int64_t end) {
    SampleBlocks buffer(samples, count);
    memory[half] = buffer.ok();
    read[half] = memory[half] &&
                 pass(half, buffer, begin * kBlockSamples, std::min(end * kBlockSamples, total));
  });
  // The other core's last blocks, read after this one's.
  count->Report();
  *no_memory = *no_memory || !memory[0] || !memory[1];
  return read[0] && read[1];
}

// What 32-bit samples are scaled by when narrowed to 16 bits: the largest sample of the volume.
bool FindStoredMaximum(const StoredSamples& samples, ReadCount* count, VolumeMaximum* maximum,
                       bool* no_memory) {
  VolumeMaximum halves[2];
  const bool read = PassInHalves(
      samples, count,
      [&](int half, SampleBlocks& blocks, int64_t begin, int64_t end) {
        for (int64_t first = begin; first < end; first += kBlockSamples) {
          const int n = static_cast<int>(std::min<int64_t>(kBlockSamples, end - first));
          if (!blocks.Read(first, n)) return false;
          UpdateMaximum(blocks.data(), n, samples.kind, samples.swap, halves[half]);
        }
        return true;
      },
      no_memory);
  // Both start at 0 and a NaN never raises either, so the larger of each is the volume's.
  maximum->integer = std::max(halves[0].integer, halves[1].integer);
  maximum->real = std::max(halves[0].real, halves[1].real);
  return read;
}

// The largest 16-bit value of the volume, never below 0 (as MaximumValue3 finds it).
bool FindValueMaximum(const StoredSamples& samples, ReadCount* count,
                      const VolumeMaximum& stored_maximum, int* maximum, bool* no_memory) {
  uint16_t largest[2] = {0, 0};
  const bool read = PassInHalves(
      samples, count,
      [&](int half, SampleBlocks& blocks, int64_t begin, int64_t end) {
        // Independent running maxima in fixed-size steps, which the compiler turns into vector
        // instructions; a single running maximum is a serial chain through every sample.
        constexpr int kLanes = 32;
        uint16_t lanes[kLanes] = {};
        for (int64_t first = begin; first < end; first += kBlockSamples) {
          const int n = static_cast<int>(std::min<int64_t>(kBlockSamples, end - first));
          if (!blocks.Read(first, n)) return false;
          blocks.Convert(n, stored_maximum);
          const unsigned char* converted = blocks.data();
          int i = 0;
          for (; i + kLanes <= n; i += kLanes) {
            for (int j = 0; j < kLanes; ++j)
              lanes[j] = std::max(lanes[j], Value16(converted, i + j));
          }
          for (; i < n; ++i) lanes[0] = std::max(lanes[0], Value16(converted, i));
        }
        largest[half] = *std::max_element(lanes, lanes + kLanes);
        return true;
      },
      no_memory);
  *maximum = std::max(largest[0], largest[1]);
  return read;
}

// Each half of the samples is stretched by its own stretch, whose counts are added at the end.
bool WriteStretched(const StoredSamples& samples, ReadCount* count,
                    const VolumeMaximum& stored_maximum, int maximum, MarkedVolume* volume,
                    bool* no_memory) {
  const int64_t columns = samples.size.size[0];
  const int64_t rows = samples.size.size[1];
  ValueStretch stretches[2] = {ValueStretch(maximum), ValueStretch(maximum)};
  const bool read = PassInHalves(
      samples, count,
      [&](int half, SampleBlocks& blocks, int64_t begin, int64_t end) {
        ValueStretch& stretch = stretches[half];
        for (int64_t first = begin; first < end; first += kBlockSamples) {
          const int n = static_cast<int>(std::min<int64_t>(kBlockSamples, end - first));
          if (!blocks.Read(first, n)) return false;
          blocks.Convert(n, stored_maximum);
          // The block is cut where its rows end, since a flipped row lands elsewhere in its
          // slice.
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
        return true;
      },
      no_memory);
  stretches[0].CountsInto(volume);
  stretches[1].AddCountsInto(volume);
  return read;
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
  const int64_t total = int64_t{samples.size.size[0]} * samples.size.size[1] * samples.size.size[2];
  ReadCount count(progress, total * StoredSampleBytes(samples.kind) * (wide ? 3 : 2));
  VolumeMaximum stored_maximum;
  int maximum = 0;
  bool no_memory = false;
  bool read = (!wide || FindStoredMaximum(samples, &count, &stored_maximum, &no_memory)) &&
              FindValueMaximum(samples, &count, stored_maximum, &maximum, &no_memory) &&
              WriteStretched(samples, &count, stored_maximum, maximum, result, &no_memory);
  if (!read || no_memory) {
    DestroyMarkedVolume(result);
    return no_memory ? NoBlockMemory() : ReadFailure();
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
