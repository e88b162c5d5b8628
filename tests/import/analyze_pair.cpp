/*
 * Builds the test inputs and reads back the outputs. WriteAnalyzePair writes the header through
 * WriteAnalyzeHeader, cuts it when header_bytes is below the full size, then writes each sample
 * with the fio writer that bitpix and datatype select. ReadScnFile splits an SCN file into its
 * four text lines and the raw bytes after them, and ScnSample rebuilds one little-endian sample
 * from those bytes. MakeTempFolder and RemoveFolder give each fixture its own folder under the
 * system temp folder.
 */
#include "analyze_pair.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "import/analyze.h"
#include "import/analyze_header_layout.h"
#include "import/fio.h"

namespace {

// Picks the writer from bitpix and datatype. 8-bit samples have no byte order, and 32-bit samples
// of datatype 16 are floats. Every other case, 12-bit included, is written as a 32-bit integer.
void WriteSample(FILE* fp, const AnalyzePair& pair, double value) {
  if (pair.bitpix == 8) {
    fio_write_8(fp, static_cast<int>(value));
  } else if (pair.bitpix == 16) {
    fio_write_16(fp, pair.big_endian, static_cast<int>(value));
  } else if (pair.bitpix == 32 && pair.datatype == 16) {
    fio_write_float32(fp, pair.big_endian, static_cast<float>(value));
  } else {
    fio_write_32(fp, pair.big_endian, static_cast<int>(value));
  }
}

}  // namespace

std::string WriteAnalyzePair(const std::string& dir, const std::string& name,
                             const AnalyzePair& pair) {
  const std::string header_path = dir + "/" + name + ".hdr";
  AnalyzeHeader header{};
  header.sizeof_hdr = pair.sizeof_hdr;
  header.bitpix = pair.bitpix;
  std::copy(pair.dim, pair.dim + 5, header.dim);
  std::copy(pair.pixdim, pair.pixdim + 3, header.pixdim);
  header.big_endian = pair.big_endian;
  header.datatype = pair.datatype;
  // A failed header write still returns the header path, with no image written, so the reader
  // under test reports the failure.
  if (!WriteAnalyzeHeader(header_path.c_str(), header)) return header_path;
  // The full header is written first and then cut, so a header_bytes of 3 leaves just its first
  // three bytes.
  if (pair.header_bytes < kAnalyzeHeaderBytes) {
    std::filesystem::resize_file(header_path, pair.header_bytes);
  }

  const std::string image_path = dir + "/" + name + "." + pair.image_extension;
  FILE* img = std::fopen(image_path.c_str(), "wb");
  if (img == nullptr) return header_path;
  // A large buffer keeps the bigger test volumes quick to write.
  std::setvbuf(img, nullptr, _IOFBF, 1 << 16);
  for (double v : pair.samples) WriteSample(img, pair, v);
  std::fclose(img);
  return header_path;
}

ScnFile ReadScnFile(const std::string& path) {
  ScnFile scn;
  std::ifstream in(path, std::ios::binary);
  if (!in) return scn;
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t end = 0;
  // The header ends one byte past the fourth line feed. With fewer than four line feeds, ok stays
  // false and both fields stay empty.
  for (int line = 0; line < 4; ++line) {
    end = all.find('\n', end);
    if (end == std::string::npos) return scn;
    ++end;
  }
  scn.header = all.substr(0, end);
  scn.data.assign(all.begin() + end, all.end());
  scn.ok = true;
  return scn;
}

std::uint32_t ScnSample(const ScnFile& scn, long index, int bits) {
  const long bytes = bits / 8;
  std::uint32_t v = 0;
  // Byte b of a sample sits at index * bytes + b and weighs 256^b, so the loop starts at the top
  // byte and shifts left. At 16 bits, bytes 0x34 0x12 give 0x1234. at() throws when the index runs
  // past the data.
  for (long b = bytes - 1; b >= 0; --b) v = (v << 8) | scn.data.at(index * bytes + b);
  return v;
}

std::string MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dorvane_import_XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place and creates the folder. On failure this returns an empty
  // string, which the fixtures assert against.
  if (mkdtemp(pattern.data()) == nullptr) return std::string();
  return pattern;
}

void RemoveFolder(const std::string& dir) {
  std::error_code ignored;
  // The error_code overload keeps removal failures from throwing.
  if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}
