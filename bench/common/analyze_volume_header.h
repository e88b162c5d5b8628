#pragma once
// The header of the benchmarks' Analyze volumes: signed 16-bit samples, little-endian, 1 mm voxels.
#include <string>

#include "import/analyze.h"
#include "import/analyze_header_layout.h"

// The header of an xsize x ysize x zsize volume in the given byte order (non-zero: big-endian).
inline AnalyzeHeader Signed16AnalyzeHeader(int xsize, int ysize, int zsize, int big_endian = 0) {
  constexpr int kSigned16 = 4;
  return AnalyzeHeader{kAnalyzeHeaderBytes, 16, {3, xsize, ysize, zsize, 1}, {1.0f, 1.0f, 1.0f},
                       big_endian, kSigned16};
}

// Writes that header at `path`; false when it cannot be written.
inline bool WriteSigned16AnalyzeHeader(const std::string& path, int xsize, int ysize, int zsize,
                                       int big_endian = 0) {
  return WriteAnalyzeHeader(path.c_str(), Signed16AnalyzeHeader(xsize, ysize, zsize, big_endian));
}
