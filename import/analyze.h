#pragma once
// Conversion of an Analyze 7.5 header/image pair into an SCN file, in two forms. The Try forms
// return their outcome: on failure a status (2, 3 or 4) and one "** ..." line, with every file
// they opened closed and every block they allocated released. The lower-case forms print that
// line to standard error and end the process with that status.
#include <cstdio>

#include "imagecore/read_status.h"
#include "import/sample_conversion.h"

struct AnalyzeHeader {
  int sizeof_hdr;   // 348 once accepted
  int bitpix;       // 8, 16 or 32 once accepted
  int dim[5];       // dim[0] rank, dim[1..3] x, y, z sizes, dim[4] time points
  float pixdim[3];  // voxel sizes x, y, z
  int big_endian;   // byte order the header was found in
  int datatype;     // sample type code (consulted for 32-bit samples)
};

// The last header accepted by read_hdr (the Try forms never touch it).
extern AnalyzeHeader hdr;

// Reads and checks the header file at `hdr_path` into *header: byte order found from sizeof_hdr,
// a 3-D volume (or 4-D of one time point), 8, 16 or 32 bits per sample, every size at least 1 and
// a sample count that the conversion can address. Prints nothing, allocates nothing and leaves
// nothing open; *header is changed only on success. A FIFO, socket or device is refused without
// waiting on it. Status 2 on every failure.
ReadStatus TryReadAnalyzeHeader(const char* hdr_path, AnalyzeHeader* header);

// Writes the 348-byte header that `header` describes at `path`: sizeof_hdr, dim[0..4], datatype,
// bitpix and the three voxel sizes in the byte order header.big_endian names, every other byte 0.
// False when the file cannot be written (its close included). The one writer of Analyze headers,
// for the sample volumes, the tests, the benchmarks and the fuzz corpus.
bool WriteAnalyzeHeader(const char* path, const AnalyzeHeader& header);

// Writes the SCN file `out_path` with `bits` per sample from the image file beside `hdr_path`
// (extension img, IMG or Img), whose layout `header` describes. An output that is the header or
// the image file itself (links included) is refused before anything is opened for writing. The
// conversion is written beside the output and takes its place only once complete, so a failure
// leaves whatever was at `out_path` as it was and no partial file where there was none (a device
// or pipe at `out_path` is written directly).
// Prints only the import's warning about floating-point samples on standard error.
ReadStatus TryConvertAnalyzeImage(const AnalyzeHeader& header, const char* hdr_path,
                                  const char* out_path, int bits);

// The two checks of the conversion that a reader of the image file needs too. The image file
// beside `hdr_path`, opened for reading as the conversion opens it (*image is the caller's to
// close); and how the samples that `header` describes are converted (status 4 for 32-bit samples
// of an unknown type).
ReadStatus TryOpenAnalyzeImage(const char* hdr_path, FILE** image);
ReadStatus TryAnalyzeSampleKind(const AnalyzeHeader& header, SampleKind* kind);

// Both steps: the header, then the conversion. The accepted header goes to *header when given.
ReadStatus TryConvertAnalyze(const char* hdr_path, const char* out_path, int bits,
                             AnalyzeHeader* header = nullptr);

// Converts the pair named by `hdr_path` (ending in "hdr") into the SCN file `out_path` with
// `bits` (8, 16 or 32) per sample. Returns 0 once the file is complete.
int read_analyze(const char* hdr_path, const char* out_path, int bits);
// Fills hdr from the header file, or ends the process.
void read_hdr(const char* hdr_path, int bits);
// Writes the SCN file from the image file beside hdr_path; returns the result of closing it.
int read_img(const char* hdr_path, const char* out_path, int bits);
// Seeks `fp` to voxel (x, y, z), laid out as `header` says, of a row-flipped data area that
// starts at `base`; 0 on success, -1 for an offset that is out of range.
int SeekFlippedVoxel(const AnalyzeHeader& header, int x, int y, int z, FILE* fp, int bits,
                     long base);
// The same for the header read last by read_hdr.
int fgoto_0(int x, int y, int z, FILE* fp, int bits, long base);
