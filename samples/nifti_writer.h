#pragma once
// Writes NIfTI files through the NIfTI C library, for the sample volumes and the tests' tables of
// header cases.
#include <string>

struct NiftiFileContents {
  int version = 1;             // 1 or 2
  int size[4] = {1, 1, 1, 1};  // x, y, z and the number of volumes
  int datatype = 4;            // a NIfTI data type code (4: signed 16-bit)
  // size[0] * size[1] * size[2] * size[3] values, x fastest, each converted to `datatype` (C
  // conversion, so give values the type can hold).
  const double* values = nullptr;
  float voxel_size[3] = {1.0f, 1.0f, 1.0f};
  // Voxel (i, j, k) to scanner millimetres, rows with the translation last; stored as the sform
  // with sform_code and as the qform (its rotation part, which must then be orthogonal) with
  // qform_code.
  double affine[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  int sform_code = 1;
  int qform_code = 0;
  double slope = 0.0;
  double inter = 0.0;
};

// Writes `contents` at `path`: .nii or .nii.gz as one file; .hdr or .hdr.gz as a pair with the .img
// (.img.gz) beside it. Returns false when the library could not write it.
bool WriteNiftiFile(const std::string& path, const NiftiFileContents& contents);
