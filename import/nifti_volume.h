#pragma once
// Reading a NIfTI-1 or NIfTI-2 volume (.nii, .nii.gz, or a .hdr/.img pair, either gzipped) into an
// image core scene, with what its header says about where the voxels lie in the patient.
#include "imagecore/anatomical_axes.h"
#include "imagecore/read_status.h"
#include "imagecore/scene.h"
#include "import/nifti_values.h"

struct NiftiVolume {
  // The first volume, in the order the file stores it (x fastest), with the voxel sizes; owned by
  // the caller.
  Scene* scene = nullptr;
  // Volumes in the file (1 for a 3-D file; the product of the dimensions beyond the third).
  long long volume_count = 1;
  // Voxel (i, j, k) to scanner millimetres, row by row with the translation last: from the sform
  // when its code is set, else from the qform when its code is set; has_affine is false otherwise.
  bool has_affine = false;
  double affine[3][4] = {};
  // Where the stored axes point, when the affine is known and not degenerate.
  bool has_anatomy = false;
  AnatomicalAxes anatomy = {};
  // How the stored values became the scene's (see nifti_values.h).
  ValueMapping values = {true, 0.0, 0.0};
};

// True when `path` names a file whose header carries the NIfTI-1 or NIfTI-2 magic (a .hdr without
// it is an Analyze 7.5 header). False for a missing or unreadable file.
bool IsNiftiFile(const char* path);

// Reads the volume at `path` (the .nii, .nii.gz, .hdr or .hdr.gz). On success fills *out, whose
// scene the caller then owns. On failure returns the status 2 and the one line the user is shown,
// leaves *out unchanged and allocates nothing for the voxels: sizes, data type and the allocation
// cap are checked from the header before any voxel is read.
ReadStatus TryReadNifti(const char* path, NiftiVolume* out);
