// Writes the seed corpus of the fuzz targets: make_fuzz_corpus FOLDER (normally fuzz/corpus), one
// folder per target. Each seed is a small valid file or a file broken in one known way, so that
// the fuzzer starts from every branch of the readers. The Analyze and NIfTI seeds come from the
// project's own writers. Run again after changing a seed; the files are committed.
#include <nifti2_io.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "import/analyze.h"
#include "import/analyze_header_layout.h"
#include "samples/nifti_writer.h"

namespace {

using Bytes = std::string;
using Seeds = std::map<std::string, Bytes>;

// Each of the low sizeof(T) bytes is taken by shifting a uint64_t copy of the value, least
// significant byte first. A signed value is sign-extended on that conversion, so int16_t -1 gives
// "\xff\xff" and uint16_t 0x1234 gives "\x34\x12".
template <typename T>
Bytes LittleEndian(T value) {
  Bytes bytes(sizeof value, '\0');
  for (size_t b = 0; b < sizeof value; ++b) {
    bytes[b] = static_cast<char>((static_cast<uint64_t>(value) >> (8 * b)) & 0xFF);
  }
  return bytes;
}

// The float's bit pattern is copied into an integer with memcpy and then laid out like any 32-bit
// value, so 1.0f (bits 0x3f800000) becomes "\x00\x00\x80\x3f".
Bytes FloatLittleEndian(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return LittleEndian(bits);
}

// Reads the whole file as raw bytes; if the file cannot be opened the stream fails and the result
// is empty.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- SCN scenes --------------------------------------------------------------------------------

Bytes Scn(const std::string& sizes, const std::string& voxel_sizes, int depth, const Bytes& data,
          const Bytes& separator = "\n") {
  // The magic, the sizes and the voxel sizes each end with a newline, and the depth ends with the
  // separator. The CRLF seed passes "\r" and starts its data with "\n", so the depth line ends in
  // "\r\n". The header-only seed passes an empty separator, so its file ends right after the depth
  // digits.
  return "SCN\n" + sizes + "\n" + voxel_sizes + "\n" + std::to_string(depth) + separator + data;
}

Seeds SceneSeeds() {
  Bytes ramp16, ramp32;
  // 256 samples fill the 8x8x4 grid; stepping by 997 modulo 65536 spreads them over the 16-bit
  // range, e.g. v=100 gives 34164, above the int16 maximum.
  for (int v = 0; v < 8 * 8 * 4; ++v) ramp16 += LittleEndian(static_cast<uint16_t>(v * 997 % 65536));
  // 12 samples for the 3x2x2 grid, from -40000000 up by 1234567, so every one is negative; v=11
  // gives -26419763.
  for (int v = 0; v < 3 * 2 * 2; ++v) ramp32 += LittleEndian(static_cast<int32_t>(v * 1234567 - 40000000));
  // Strings holding a zero byte use the explicit-length constructor, because the C-string one
  // would stop at the first zero. For example, "scn\n1 1 1\n1 1 1\n8\n\x00" is 19 bytes.
  // data_short declares 64 16-bit samples but carries 5 bytes, and count_above_cap declares
  // 1024x1024x64 samples with only 16 bytes behind them.
  return {
      {"valid_8bit.scn", Scn("2 2 1", "1 1 1", 8, Bytes("\x00\xff\x80\x07", 4))},
      {"valid_16bit.scn", Scn("8 8 4", "0.937500 0.937500 1.500000", 16, ramp16)},
      {"valid_32bit_negative.scn", Scn("3 2 2", "1 1 1", 32, ramp32)},
      {"depth_12.scn", Scn("1 1 2", "1 1 1", 12, LittleEndian(int32_t{5}) + LittleEndian(int32_t{-5}))},
      {"crlf_separator.scn", Scn("2 1 1", "1 1 1", 8, "\n\x01\x02", "\r")},
      {"one_line_header.scn", Bytes("SCN 2 2 1 1 1 1 8\n\x01\x02\x03\x04")},
      {"data_short.scn", Scn("4 4 4", "1 1 1", 16, Bytes("\x34\x12\xff\xff\x01", 5))},
      {"data_long.scn", Scn("1 1 1", "1 1 1", 8, "\x09trailing bytes")},
      {"header_only.scn", Scn("2 2 2", "1 1 1", 8, "", "")},
      {"magic_lower.scn", Bytes("scn\n1 1 1\n1 1 1\n8\n\x00", 19)},
      {"magic_short.scn", Bytes("SC\n1 1 1\n1 1 1\n8\n\x00", 18)},
      {"magic_long.scn", Bytes("SCNX\n1 1 1\n1 1 1\n8\n\x00", 20)},
      {"magic_overlong.scn", "SCN" + Bytes(600, 'N') + Bytes("\n1 1 1\n1 1 1\n8\n\x00", 16)},
      {"empty.scn", ""},
      {"dimension_zero.scn", Scn("0 2 2", "1 1 1", 8, Bytes(4, '\0'))},
      {"dimension_negative.scn", Scn("2 -3 2", "1 1 1", 8, Bytes(12, '\0'))},
      {"count_overflow.scn", Scn("100000 100000 100000", "1 1 1", 8, Bytes(1, '\0'))},
      {"count_above_cap.scn", Scn("1024 1024 64", "1 1 1", 16, Bytes(16, '\0'))},
      {"dimension_text.scn", Bytes("SCN\nabc 2 2\n1 1 1\n8\n\x00", 21)},
      {"voxel_size_text.scn", Bytes("SCN\n1 1 1\nnan inf -inf\n8\n\x07")},
      {"depth_missing.scn", Bytes("SCN\n1 1 1\n1 1 1\n")},
  };
}

// ---- Analyze 7.5 pairs -------------------------------------------------------------------------

// The header as the one writer writes it; bytes 346 and 347, which the import never reads, pick
// the fuzz run's image extension and output depth (see the target).
Bytes AnalyzeHeaderBytes(const std::string& folder, AnalyzeHeader header, int depth_selector = 0,
                         int extension_selector = 0, size_t length = kAnalyzeHeaderBytes) {
  // The header goes through the writer into a temporary file, which is read back and removed. If
  // the write fails the seed is empty.
  const std::string path = folder + "/header.tmp";
  if (!WriteAnalyzeHeader(path.c_str(), header)) return Bytes();
  Bytes bytes = ReadFile(path);
  std::remove(path.c_str());
  bytes[346] = static_cast<char>(extension_selector);
  bytes[347] = static_cast<char>(depth_selector);
  // The default length keeps the whole header; header_short passes 44 to cut it inside its fields.
  return bytes.substr(0, length);
}

Seeds AnalyzeSeeds(const std::string& folder) {
  // 4x3x2 gives 24 voxels, which matches the default dims below: rank 3, sizes 4, 3 and 2, and one
  // frame.
  const int x = 4, y = 3, z = 2, count = x * y * z;
  Bytes u8, s16, s16_be, s32, f32;
  // One byte per voxel, 10 to 33, so every value differs.
  for (int i = 0; i < count; ++i) u8 += static_cast<char>(10 + i);
  const int16_t s16_values[] = {300, 255, -1, 32767, -32768, 0};
  for (int i = 0; i < count; ++i) {
    const Bytes le = LittleEndian(s16_values[i % 6]);
    s16 += le;
    // Swapping each little-endian pair gives the big-endian sample, e.g. 300 (0x012C) becomes
    // "\x01\x2c".
    s16_be += Bytes{le[1], le[0]};
  }
  const int32_t s32_values[] = {100000, -7, 0, INT32_MAX, INT32_MIN, 1000};
  for (int i = 0; i < count; ++i) s32 += LittleEndian(s32_values[i % 6]);
  // 8 values cycle over the 24 voxels: fractions that round differently, NaN, both infinities and
  // a value far beyond any integer depth.
  const float f32_values[] = {2.9f, -2.9f, 65534.0f, NAN, INFINITY, -INFINITY, 1e30f, -1.5f};
  for (int i = 0; i < count; ++i) f32 += FloatLittleEndian(f32_values[i % 8]);

  // The dims are copied in after the aggregate initialisation, because an array member cannot be
  // initialised from a reference to an array. A datatype of 0 is the default for the integer
  // cases.
  auto header = [&](int bitpix, int datatype = 0, const int (&dims)[5] = {3, 4, 3, 2, 1}) {
    AnalyzeHeader h{kAnalyzeHeaderBytes, bitpix, {}, {1.0f, 1.0f, 1.0f}, 0, datatype};
    std::copy(dims, dims + 5, h.dim);
    return h;
  };
  // The header is taken by value, so each variant changes its own copy. The captureless lambdas
  // passed in convert to the function pointer.
  auto with = [](AnalyzeHeader h, void (*change)(AnalyzeHeader&)) {
    change(h);
    return h;
  };
  const std::string& f = folder;
  // time_series declares two frames and appends the voxels twice. image_row_short drops the last x
  // = 4 bytes, one row. count_overflow declares 32767 cubed 16-bit samples, and wide_row declares
  // a single row of 32767 32-bit samples with only 96 bytes behind it.
  return {
      {"le_8bit.bin", AnalyzeHeaderBytes(f, with(header(8), [](AnalyzeHeader& h) {
         h.pixdim[0] = h.pixdim[1] = 0.9375f;
         h.pixdim[2] = 1.5f;
       })) + u8},
      {"le_8bit_to_8.bin", AnalyzeHeaderBytes(f, header(8), 1) + u8},
      {"le_8bit_to_32.bin", AnalyzeHeaderBytes(f, header(8), 2) + u8},
      {"le_8bit_to_12.bin", AnalyzeHeaderBytes(f, header(8), 3) + u8},
      {"le_8bit_upper_ext.bin", AnalyzeHeaderBytes(f, header(8), 0, 1) + u8},
      {"le_8bit_mixed_ext.bin", AnalyzeHeaderBytes(f, header(8), 0, 2) + u8},
      {"le_8bit_wrong_ext.bin", AnalyzeHeaderBytes(f, header(8), 0, 3) + u8},
      {"le_16bit.bin", AnalyzeHeaderBytes(f, header(16)) + s16},
      {"le_16bit_to_8.bin", AnalyzeHeaderBytes(f, header(16), 1) + s16},
      {"be_16bit.bin",
       AnalyzeHeaderBytes(f, with(header(16), [](AnalyzeHeader& h) { h.big_endian = 1; })) +
           s16_be},
      {"le_32bit_int.bin", AnalyzeHeaderBytes(f, header(32, 8)) + s32},
      {"le_32bit_int_to_8.bin", AnalyzeHeaderBytes(f, header(32, 8), 1) + s32},
      {"le_32bit_float.bin", AnalyzeHeaderBytes(f, header(32, 16)) + f32},
      {"le_32bit_float_to_8.bin", AnalyzeHeaderBytes(f, header(32, 16), 1) + f32},
      {"le_32bit_float_to_32.bin", AnalyzeHeaderBytes(f, header(32, 16), 2) + f32},
      {"le_32bit_unknown_type.bin", AnalyzeHeaderBytes(f, header(32, 64)) + s32},
      {"rank4_one_frame.bin", AnalyzeHeaderBytes(f, header(8, 0, {4, 4, 3, 2, 1})) + u8},
      {"time_series.bin", AnalyzeHeaderBytes(f, header(8, 0, {4, 4, 3, 2, 2})) + u8 + u8},
      {"rank2.bin", AnalyzeHeaderBytes(f, header(8, 0, {2, 4, 3, 1, 1})) + u8},
      {"bitpix_12.bin", AnalyzeHeaderBytes(f, header(12)) + u8},
      {"not_analyze.bin",
       AnalyzeHeaderBytes(f, with(header(8), [](AnalyzeHeader& h) { h.sizeof_hdr = 349; })) + u8},
      {"header_short.bin", AnalyzeHeaderBytes(f, header(8), 0, 0, 44)},
      {"image_row_short.bin", AnalyzeHeaderBytes(f, header(8)) + u8.substr(0, count - x)},
      {"image_long.bin", AnalyzeHeaderBytes(f, header(8)) + u8 + "extra"},
      {"image_missing.bin", AnalyzeHeaderBytes(f, header(8))},
      {"dimension_zero.bin", AnalyzeHeaderBytes(f, header(8, 0, {3, 0, 3, 2, 1})) + u8},
      {"dimension_negative.bin", AnalyzeHeaderBytes(f, header(8, 0, {3, 4, -3, 2, 1})) + u8},
      {"count_overflow.bin", AnalyzeHeaderBytes(f, header(16, 0, {3, 32767, 32767, 32767, 1})) + s16},
      {"wide_row.bin", AnalyzeHeaderBytes(f, header(32, 8, {3, 32767, 1, 1, 1})) + s32},
  };
}

// ---- Field I/O and point files -----------------------------------------------------------------

Seeds FioSeeds() {
  Bytes mixed;
  // 61 bytes is a multiple of neither 2 nor 4, so reading fixed-width values from it ends on a
  // partial one.
  for (int i = 0; i < 61; ++i) mixed += static_cast<char>((i * 37 + 11) % 256);
  // The _le and _be seeds hold the same four bytes in opposite orders.
  return {
      {"sizeof_hdr_le.bin", Bytes("\x5c\x01\x00\x00", 4)},
      {"sizeof_hdr_be.bin", Bytes("\x00\x00\x01\x5c", 4)},
      {"float_one_be.bin", Bytes("\x3f\x80\x00\x00", 4)},
      {"minus_two_be.bin", Bytes("\xff\xfe", 2)},
      {"all_ones.bin", Bytes(7, '\xff')},
      {"mixed.bin", mixed},
      {"one_byte.bin", Bytes("\x80", 1)},
      {"empty.bin", ""},
  };
}

Seeds PointFileSeeds() {
  // The announced line count comes first; each line then holds an upper and a lower point of three
  // coordinates, separated by " \t ".
  const Bytes written =
      "2\n0.000000 64.000000 89.000000 \t 255.000000 64.000000 90.000000\n"
      "0.000000 77.000000 89.000000 \t 255.000000 77.000000 89.000000\n";
  Bytes crlf;
  // Every "\n" becomes "\r\n". The erase below then strips the trailing break, so the file ends on
  // its last digit.
  for (const char c : written) crlf += c == '\n' ? Bytes("\r\n") : Bytes(1, c);
  crlf.erase(crlf.find_last_not_of("\r\n") + 1);
  Bytes binary;
  // All 256 byte values once each, zero and control bytes included.
  for (int b = 0; b < 256; ++b) binary += static_cast<char>(b);
  // count_short announces 3 lines and holds 1. huge_count's 20 digits exceed the largest 64-bit
  // unsigned value.
  return {
      {"written.txt", written},
      {"crlf_no_final_break.txt", crlf},
      {"zero_lines.txt", "0\n"},
      {"collinear.txt", "2\n0 0 0 \t 1 1 1\n2 2 2 \t 3 3 3\n"},
      {"count_short.txt", "3\n1 2 3 4 5 6\n"},
      {"count_long.txt", "1\n1 2 3 4 5 6\n1 2 3 4 5 6\n"},
      {"comma_decimals.txt", "1\n1,5 2 3 4 5 6\n"},
      {"not_finite.txt", "1\nnan 2 inf -inf 1e400 6\n"},
      {"beyond_limit.txt", "1\n1e9 -1e9 1000000001 0 0 0\n"},
      {"huge_count.txt", "99999999999999999999\n"},
      {"binary.txt", binary},
      {"empty.txt", ""},
  };
}

// ---- NIfTI volumes -----------------------------------------------------------------------------

// The first byte of a NIfTI seed picks how the target lays the rest out (see the target).
enum NiftiLayout : char { kNii, kNiiGzipped, kNiiGzStream, kPair, kPairGzipped };

// A written NIfTI file's bytes: a single file, or a pair's header and image one after the other.
Bytes NiftiBytes(const std::string& folder, const std::string& name,
                 const NiftiFileContents& contents) {
  const std::string path = folder + "/" + name;
  if (!WriteNiftiFile(path, contents)) return Bytes();
  Bytes bytes = ReadFile(path);
  std::remove(path.c_str());
  // The last four characters are replaced by ".img", so writing "v.hdr" pairs with "v.img". Only
  // when a file of that name exists are its bytes appended, after the header, and then removed.
  const std::string image = path.substr(0, path.size() - 4) + ".img";
  if (std::filesystem::exists(image)) {
    bytes += ReadFile(image);
    std::remove(image.c_str());
  }
  return bytes;
}

Seeds NiftiSeeds(const std::string& folder) {
  // The grid is 3x2 and the slice count comes from the value count, so 12 values give 2 slices and
  // 6 give 1.
  auto volume = [](int datatype, std::vector<double> values) {
    NiftiFileContents c;
    c.size[0] = 3;
    c.size[1] = 2;
    c.size[2] = static_cast<int>(values.size()) / 6;
    c.datatype = datatype;
    // Moving the inner vectors when the outer one grows keeps their buffers, so earlier c.values
    // pointers stay valid.
    static std::vector<std::vector<double>> kept;  // the writer reads them later
    kept.push_back(std::move(values));
    c.values = kept.back().data();
    return c;
  };
  // The ramp ends at 32767, the int16 maximum.
  const std::vector<double> ramp = {-300, -1, 0, 1, 2, 3, 100, 200, 300, 400, 500, 32767};
  NiftiFileContents int16 = volume(DT_INT16, ramp);
  NiftiFileContents floats =
      volume(DT_FLOAT32, {0.25, 0.5, NAN, INFINITY, -INFINITY, 1e30, -1.5, 2, 3, 4, 5, 6});
  NiftiFileContents doubles = volume(DT_FLOAT64, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
  NiftiFileContents uint8_4d = volume(DT_UINT8, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  // The same 12 values become a 3x2x1 grid with two volumes.
  uint8_4d.size[2] = 1;
  uint8_4d.size[3] = 2;
  NiftiFileContents scaled = volume(DT_INT16, ramp);
  // By the NIfTI scaling rule, stored*slope + inter, -300 reads as -153 and 32767 as 16380.5.
  scaled.slope = 0.5;
  scaled.inter = -3;
  // ±4e12 lies far outside the 32-bit int range.
  NiftiFileContents big_ints = volume(DT_INT64, {-4e12, 4e12, 0, 1, 2, 3});
  NiftiFileContents oblique = volume(DT_INT16, ramp);
  const double affine[3][4] = {{-0.9, 0.3, 0, 90}, {0.3, 0.9, 0, -126}, {0, 0, 1.2, -72}};
  std::memcpy(oblique.affine, affine, sizeof affine);
  // The affine is oblique and only the qform code is set.
  oblique.sform_code = 0;
  oblique.qform_code = 1;
  NiftiFileContents version2 = volume(DT_INT32, ramp);
  version2.version = 2;

  const Bytes nii = NiftiBytes(folder, "v.nii", int16);
  Bytes big_endian = nii;
  nifti_1_header header;
  std::memcpy(&header, big_endian.data(), sizeof header);
  // vox_offset is read before the swap, because afterwards the float holds byte-swapped bits.
  const size_t offset = static_cast<size_t>(header.vox_offset);
  nifti_swap_as_nifti1(&header);
  std::memcpy(&big_endian[0], &header, sizeof header);
  // The header fields are swapped to the other byte order, and the 12 int16 samples at the data
  // offset are swapped to match.
  nifti_swap_Nbytes(12, 2, &big_endian[offset]);
  // In the NIfTI-1 header, byte 44 is dim[2] and byte 70 is the datatype. In the NIfTI-2 header,
  // dim[d] is the int64 at 16 + 8d, so huge declares 2^20 along each of three axes, 2^60 voxels.
  Bytes zero_dimension = nii, complex = nii, huge = NiftiBytes(folder, "v.nii", version2);
  const int16_t zero = 0, complex_type = DT_COMPLEX64;
  std::memcpy(&zero_dimension[44], &zero, 2);
  std::memcpy(&complex[70], &complex_type, 2);
  const int64_t big = int64_t{1} << 20;
  for (int d = 1; d <= 3; ++d) std::memcpy(&huge[16 + 8 * d], &big, 8);
  // The gzip file's raw bytes: used whole for one seed, and cut in half for the broken stream.
  const Bytes float_gz = NiftiBytes(folder, "v.nii.gz", floats);

  // One leading byte selects the layout; the enumerators run 0 to 4, the range the target takes
  // modulo 5.
  auto seed = [](NiftiLayout layout, const Bytes& bytes) { return Bytes(1, layout) + bytes; };
  // int16_gzipped carries plain .nii bytes with the gzipped layout, so the gzip stream is built
  // from them. cut drops the last 5 bytes of image data.
  return {
      {"int16.bin", seed(kNii, nii)},
      {"int16_big_endian.bin", seed(kNii, big_endian)},
      {"float32_not_finite.bin", seed(kNii, NiftiBytes(folder, "v.nii", floats))},
      {"float64_fractions.bin", seed(kNii, NiftiBytes(folder, "v.nii", doubles))},
      {"uint8_4d.bin", seed(kNii, NiftiBytes(folder, "v.nii", uint8_4d))},
      {"int16_scaled.bin", seed(kNii, NiftiBytes(folder, "v.nii", scaled))},
      {"int64_beyond_int.bin", seed(kNii, NiftiBytes(folder, "v.nii", big_ints))},
      {"oblique_qform.bin", seed(kNii, NiftiBytes(folder, "v.nii", oblique))},
      {"version2_int32.bin", seed(kNii, NiftiBytes(folder, "v.nii", version2))},
      {"int16_gzipped.bin", seed(kNiiGzipped, nii)},
      {"float32_gz_stream.bin", seed(kNiiGzStream, float_gz)},
      {"gz_stream_cut.bin", seed(kNiiGzStream, float_gz.substr(0, float_gz.size() / 2))},
      {"pair.bin", seed(kPair, NiftiBytes(folder, "v.hdr", int16))},
      {"pair_version2.bin", seed(kPair, NiftiBytes(folder, "v.hdr", version2))},
      {"pair_gzipped.bin", seed(kPairGzipped, NiftiBytes(folder, "v.hdr", floats))},
      {"cut.bin", seed(kNii, nii.substr(0, nii.size() - 5))},
      {"dimension_zero.bin", seed(kNii, zero_dimension)},
      {"complex.bin", seed(kNii, complex)},
      {"above_cap.bin", seed(kNii, huge)},
      {"text.bin", seed(kNii, Bytes(400, 'x'))},
  };
}

bool WriteSeeds(const std::string& folder, const Seeds& seeds) {
  // The folder is emptied first so that seeds no longer in the map do not linger. Each target's
  // folder is separate, so the scratch folder beside them is kept.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The first file that cannot be written stops the target with false.
    if (!out.flush()) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_corpus FOLDER\n");
    return 1;
  }
  const std::string corpus = argv[1];
  // Scratch lies inside the corpus and is created first, because the Analyze and NIfTI seeds pass
  // through the writers' files.
  const std::string scratch = corpus + "/.scratch";
  std::filesystem::create_directories(scratch);
  // The && stops at the first target that fails, leaving the later folders unwritten.
  const bool ok = WriteSeeds(corpus + "/read_scene", SceneSeeds()) &&
                  WriteSeeds(corpus + "/analyze_import", AnalyzeSeeds(scratch)) &&
                  WriteSeeds(corpus + "/fio", FioSeeds()) &&
                  WriteSeeds(corpus + "/point_file", PointFileSeeds()) &&
                  WriteSeeds(corpus + "/nifti_read", NiftiSeeds(scratch));
  // The scratch folder is removed whether or not writing succeeded.
  std::filesystem::remove_all(scratch);
  if (!ok) {
    std::fprintf(stderr, "make_fuzz_corpus: cannot write the seeds in %s\n", corpus.c_str());
    return 1;
  }
  return 0;
}
