#include "marking/open/nifti_marked_read.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "marking/open/kept_samples_stretch.h"

namespace {

// Voxels per block of the second pass, and of the first when the file is read twice.
constexpr int kBlockVoxels = SampleBlockStretch::kBlockVoxels;
// Voxels per read of a gzip stream into the kept voxels: zlib decompresses large reads straight
// into them, and small ones cost it noticeably more.
constexpr int kStreamVoxels = 1 << 20;

ReadStatus NoMemory(const char* path) {
  return ReadStatus::Failed(2, std::string("Not enough memory to read ") + path);
}

// Where the voxels of each pass come from, and how far the read has come.
class VoxelPasses {
 public:
  VoxelPasses(NiftiVoxels& voxels, const NiftiHeader& header, const ReadProgress& progress,
              unsigned char* kept)
      : voxels_(voxels),
        progress_(progress),
        bytes_per_voxel_(header.bytes_per_voxel),
        kept_(kept),
        total_bytes_(header.VoxelCount() * header.bytes_per_voxel * (kept ? 1 : 2)) {
    if (kept_ == nullptr) block_.resize(static_cast<size_t>(kBlockVoxels) * bytes_per_voxel_);
  }

  // How many voxels the first pass reads at a time.
  int first_pass_block() const { return kept_ ? kStreamVoxels : kBlockVoxels; }

  // The `n` voxels from voxel `first` on, in the first pass: read from the file, into the kept
  // voxels when the file is read once.
  ReadStatus First(int64_t first, int n, const unsigned char** voxels) {
    unsigned char* into = kept_ ? kept_ + first * bytes_per_voxel_ : block_.data();
    const ReadStatus status = Read(into, n);
    *voxels = into;
    return status;
  }

  // The same voxels in the second pass: read again, or those kept.
  ReadStatus Second(int64_t first, int n, const unsigned char** voxels) {
    if (kept_ != nullptr) {
      *voxels = kept_ + first * bytes_per_voxel_;
      return ReadStatus::Ok();
    }
    if (first == 0) {
      const ReadStatus status = voxels_.Rewind();
      if (!status.ok()) return status;
    }
    *voxels = block_.data();
    return Read(block_.data(), n);
  }

 private:
  ReadStatus Read(unsigned char* into, int n) {
    const int64_t bytes = int64_t{n} * bytes_per_voxel_;
    const ReadStatus status = voxels_.Read(into, bytes);
    bytes_read_ += bytes;
    if (progress_) progress_(bytes_read_, total_bytes_);
    return status;
  }

  NiftiVoxels& voxels_;
  const ReadProgress& progress_;
  int bytes_per_voxel_;
  unsigned char* kept_;
  int64_t total_bytes_;
  int64_t bytes_read_ = 0;
  std::vector<unsigned char> block_;
};

ReadStatus ReadBothPasses(VoxelPasses& passes, NiftiValueRange& range, int bytes_per_voxel,
                          MarkedVolume* volume, ValueMapping* values) {
  const int64_t count = int64_t{volume->stored.size[0]} * volume->stored.size[1] *
                        volume->stored.size[2];
  const unsigned char* voxels = nullptr;
  const int block = passes.first_pass_block();
  for (int64_t first = 0; first < count; first += block) {
    const int n = static_cast<int>(std::min<int64_t>(block, count - first));
    const ReadStatus status = passes.First(first, n, &voxels);
    if (!status.ok()) return status;
    range.Add(voxels, static_cast<size_t>(n));
  }
  SampleBlockStretch stretch(range, bytes_per_voxel);
  for (int64_t first = 0; first < count; first += kBlockVoxels) {
    const int n = static_cast<int>(std::min<int64_t>(kBlockVoxels, count - first));
    const ReadStatus status = passes.Second(first, n, &voxels);
    if (!status.ok()) return status;
    // Kept voxels are overwritten from the front only: byte `first` lies at or before the
    // block's own voxels, already read.
    stretch.Block(voxels, n, volume->values + first);
  }
  *values = stretch.values();
  stretch.CountsInto(volume);
  return ReadStatus::Ok();
}

}  // namespace

ReadStatus ReadMarkedNifti(const char* path, const ReadProgress& progress, MarkedVolume** volume,
                           NiftiHeader* header, ValueMapping* values) {
  *volume = nullptr;
  NiftiVoxels voxels;
  NiftiHeader h;
  ReadStatus status = voxels.Open(path, &h);
  if (!status.ok()) return status;

  // A gzip stream is decompressed once, into room for all its voxels that the volume's own
  // values then take over.
  const int room = voxels.gzipped() ? h.bytes_per_voxel : 1;
  MarkedVolume* result = nullptr;
  if (!CreateMarkedVolume(StoredSize{{h.size[0], h.size[1], h.size[2]}}, &result, room).ok()) {
    return NoMemory(path);
  }
  VoxelPasses passes(voxels, h, progress, voxels.gzipped() ? result->values : nullptr);
  NiftiValueRange range(h.datatype, h.slope, h.inter);
  ValueMapping mapping{true, 0.0, 0.0};
  status = ReadBothPasses(passes, range, h.bytes_per_voxel, result, &mapping);
  if (!status.ok()) {
    DestroyMarkedVolume(result);
    return status;
  }
  ShrinkMarkedValues(result);
  result->dx = h.voxel_size[0];
  result->dy = h.voxel_size[1];
  result->dz = h.voxel_size[2];
  *volume = result;
  *header = h;
  *values = mapping;
  return status;
}
