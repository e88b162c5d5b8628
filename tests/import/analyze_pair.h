#pragma once
// Small Analyze 7.5 header/image pairs for the import tests, written with the project's own field
// writers in either byte order, and a reader for the SCN files the import produces.
#include <cstdint>
#include <string>
#include <vector>

struct AnalyzePair {
  int sizeof_hdr = 348;
  int dim[5] = {3, 1, 1, 1, 1};
  int datatype = 4;
  int bitpix = 16;
  float pixdim[3] = {1.0f, 1.0f, 1.0f};
  int big_endian = 0;
  // Samples in file order (x fastest, then y, then z); written as many as given.
  std::vector<double> samples;
  std::string image_extension = "img";
  long header_bytes = 348;  // less than 348 gives a truncated header
};

// Writes `<dir>/<name>.hdr` and `<dir>/<name>.<image_extension>`; returns the header path.
std::string WriteAnalyzePair(const std::string& dir, const std::string& name,
                             const AnalyzePair& pair);

struct ScnFile {
  std::string header;  // the four text lines, line feeds included
  std::vector<unsigned char> data;
  bool ok = false;  // false when the file is missing or has no four-line header
};

ScnFile ReadScnFile(const std::string& path);

// The little-endian sample at `index` of `bits` width, unsigned.
std::uint32_t ScnSample(const ScnFile& scn, long index, int bits);

// A fresh empty folder under the test temp folder; removed with RemoveFolder.
std::string MakeTempFolder();
void RemoveFolder(const std::string& dir);
