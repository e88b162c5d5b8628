#pragma once
// Conversion of an Analyze 7.5 header/image pair into an SCN file. Every failure writes one
// "** ..." line to standard error and ends the process (status 2, 3 or 4) through FatalExit.
#include <cstdio>

struct AnalyzeHeader {
  int sizeof_hdr;   // 348 once accepted
  int bitpix;       // 8, 16 or 32 once accepted
  int dim[5];       // dim[0] rank, dim[1..3] x, y, z sizes, dim[4] time points
  float pixdim[3];  // voxel sizes x, y, z
  int big_endian;   // byte order the header was found in
  int datatype;     // sample type code (consulted for 32-bit samples)
};

// The last accepted header.
extern AnalyzeHeader hdr;

// Converts the pair named by `hdr_path` (ending in "hdr") into the SCN file `out_path` with
// `bits` (8, 16 or 32) per sample. Returns 0 once the file is complete.
int read_analyze(const char* hdr_path, const char* out_path, int bits);
// Fills hdr from the header file, or ends the process.
void read_hdr(const char* hdr_path, int bits);
// Writes the SCN file from the image file beside hdr_path; returns the result of closing it.
int read_img(const char* hdr_path, const char* out_path, int bits);
// Seeks `fp` to voxel (x, y, z) of a row-flipped data area that starts at `base`.
int fgoto_0(int x, int y, int z, FILE* fp, int bits, long base);
