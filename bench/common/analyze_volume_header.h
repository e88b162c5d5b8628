#pragma once
// The header of the benchmarks' Analyze volumes: signed 16-bit samples, little-endian, 1 mm voxels.
#include <cstdio>
#include <string>

#include "import/fio.h"

// Writes the 348-byte header of an xsize x ysize x zsize volume at `path`; false when it cannot
// be written.
inline bool WriteSigned16AnalyzeHeader(const std::string& path, int xsize, int ysize, int zsize) {
  FILE* h = std::fopen(path.c_str(), "wb");
  if (h == nullptr) return false;
  fio_write_zeroes(h, 348);
  fio_abs_write_32(h, 0, 0, 348);
  const int dim[5] = {3, xsize, ysize, zsize, 1};
  for (int d = 0; d < 5; ++d) fio_abs_write_16(h, 40 + 2 * d, 0, dim[d]);
  fio_abs_write_16(h, 70, 0, 4);  // signed 16-bit
  fio_abs_write_16(h, 72, 0, 16);
  for (int d = 0; d < 3; ++d) fio_abs_write_float32(h, 80 + 4 * d, 0, 1.0f);
  return std::fclose(h) == 0;
}
