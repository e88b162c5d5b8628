// Writes the small Analyze pair that the ana2scn process tests convert, the SCN files they must
// produce (worked out by hand) and a NIfTI pair they must refuse, into the folder given as the
// only argument.
#include <cstdio>
#include <string>
#include <vector>

#include "analyze_pair.h"
#include "samples/nifti_writer.h"

namespace {

bool WriteBytes(const std::string& path, const std::string& header,
                const std::vector<unsigned char>& data) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  const bool ok = std::fwrite(header.data(), 1, header.size(), fp) == header.size() &&
                  std::fwrite(data.data(), 1, data.size(), fp) == data.size();
  return std::fclose(fp) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_ana2scn_sample FOLDER\n");
    return 1;
  }
  const std::string dir = argv[1];
  AnalyzePair pair;
  pair.dim[1] = 2;
  pair.dim[2] = 2;
  pair.dim[3] = 2;
  pair.big_endian = 1;
  pair.samples = {0x0102, 0x0304, 0x0506, 0x0708, 0x1000, 0x2000, -1, 0x7FFF};
  WriteAnalyzePair(dir, "sample", pair);

  // Rows swap places within each slice; 8 bits keep the high byte.
  const bool ok = WriteBytes(dir + "/expected16.scn", "SCN\n2 2 2\n1.0000 1.0000 1.0000\n16\n",
                             {0x06, 0x05, 0x08, 0x07, 0x02, 0x01, 0x04, 0x03, 0xFF, 0xFF, 0xFF,
                              0x7F, 0x00, 0x10, 0x00, 0x20}) &&
                  WriteBytes(dir + "/expected8.scn", "SCN\n2 2 2\n1.0000 1.0000 1.0000\n8\n",
                             {0x05, 0x07, 0x01, 0x03, 0xFF, 0x7F, 0x10, 0x20});
  return ok && WriteNiftiFile(dir + "/nifti.hdr", NiftiFileContents{}) ? 0 : 1;
}
