#pragma once
// Reading a NIfTI-1 or NIfTI-2 volume (.nii, .nii.gz, or a .hdr/.img pair, either gzipped): its
// header, checked before any voxel is read, and the voxels of its first volume, read block by
// block (NiftiVoxels) or whole into an image core scene (TryReadNifti).
//
// Every refusal has the status 2 and one line that names the file: the header's sizes, data type
// and the allocation cap are checked before anything is allocated for the voxels.
#include <cstdint>
#include <memory>

#include "imagecore/anatomical_axes.h"
#include "imagecore/read_status.h"
#include "imagecore/scene.h"
#include "import/nifti_values.h"

// What a NIfTI header says, once checked.
struct NiftiHeader {
  int size[3] = {1, 1, 1};              // voxels along x, y and z of one volume
  float voxel_size[3] = {1, 1, 1};      // the header's voxel sizes, without their sign
  // Volumes in the file (1 for a 3-D file; the product of the dimensions beyond the third).
  long long volume_count = 1;
  int datatype = 0;                     // a NIfTI type code that IsConvertibleNiftiType accepts
  int bytes_per_voxel = 0;
  double slope = 0.0, inter = 0.0;      // scl_slope and scl_inter as stored
  // Voxel (i, j, k) to scanner millimetres, row by row with the translation last: from the sform
  // when its code is set, else from the qform when its code is set; has_affine is false otherwise.
  bool has_affine = false;
  double affine[3][4] = {};
  // Where the stored axes point, when the affine is known and not degenerate.
  bool has_anatomy = false;
  AnatomicalAxes anatomy = {};

  int64_t VoxelCount() const { return int64_t{size[0]} * size[1] * size[2]; }
};

// Reads and checks the header of the volume at `path` (the .nii, .nii.gz, .hdr or .hdr.gz) into
// *header, and that its image file is there and, unless gzipped, long enough; no voxel is read.
// On failure *header is unchanged.
ReadStatus TryReadNiftiHeader(const char* path, NiftiHeader* header);

// The voxels of a NIfTI file's first volume, read in order: in the host's byte order, with the
// NIfTI library's repair of floating-point values that are not finite (they read as 0). The
// voxels are read from the image file the header names, at its offset: the library's own loaders
// look the image up again by the file's base name and can then take a sibling file (head.nii
// beside head.nii.gz) instead of the one chosen.
class NiftiVoxels {
 public:
  NiftiVoxels();
  ~NiftiVoxels();
  NiftiVoxels(const NiftiVoxels&) = delete;
  NiftiVoxels& operator=(const NiftiVoxels&) = delete;

  // Reads and checks the header as TryReadNiftiHeader does, into *header, and gets ready to read
  // the voxels from the first.
  ReadStatus Open(const char* path, NiftiHeader* header);
  // True when the voxels come from a gzip stream, which can only be read forwards: reading them
  // again decompresses them again.
  bool gzipped() const;
  // Reads the next `bytes` bytes of the first volume (whole voxels) into `out`. Fails when the
  // gzip stream is broken or the file ends before them.
  ReadStatus Read(void* out, int64_t bytes);
  // Goes back to the first voxel.
  ReadStatus Rewind();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

struct NiftiVolume {
  // The first volume, in the order the file stores it (x fastest), with the voxel sizes; owned by
  // the caller.
  Scene* scene = nullptr;
  NiftiHeader header;
  // How the stored values became the scene's (see nifti_values.h).
  ValueMapping values = {true, 0.0, 0.0};
};

// Reads the volume at `path` whole. On success fills *out, whose scene the caller then owns. On
// failure leaves *out unchanged and holds nothing.
ReadStatus TryReadNifti(const char* path, NiftiVolume* out);
