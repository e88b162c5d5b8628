/*
 * Turns a NiftiFileContents into a NIfTI-1 or NIfTI-2 file by building a nifti_image with the
 * NIfTI C library, filling its voxels from doubles, and setting voxel sizes, scaling, sform and
 * qform. The library then converts it to a header record, which is written with four zero
 * extension bytes and the voxel bytes by WriteBytes. WriteBytes goes through zlib when the path
 * ends in .gz and writes either one file or a .hdr/.img pair. Once the nifti_image is made, it is
 * freed before returning.
 */
#include "samples/nifti_writer.h"

#include <nifti2_io.h>

#include <cstdint>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// True when `tail` is a suffix of `s`; the size check keeps the compare offset from wrapping round
// for a string shorter than the tail.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

template <typename T>
void Fill(void* data, const double* values, size_t n) {
  T* out = static_cast<T*>(data);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<T>(values[i]);
}

// Converts each value to the image's own storage type with a C cast; nvox values are read, so
// `values` must hold at least that many.
void FillData(nifti_image* nim, const double* values) {
  const size_t n = static_cast<size_t>(nim->nvox);
  switch (nim->datatype) {
    case DT_INT8: Fill<int8_t>(nim->data, values, n); break;
    case DT_UINT8: Fill<uint8_t>(nim->data, values, n); break;
    case DT_INT16: Fill<int16_t>(nim->data, values, n); break;
    case DT_UINT16: Fill<uint16_t>(nim->data, values, n); break;
    case DT_INT32: Fill<int32_t>(nim->data, values, n); break;
    case DT_UINT32: Fill<uint32_t>(nim->data, values, n); break;
    case DT_INT64: Fill<int64_t>(nim->data, values, n); break;
    case DT_UINT64: Fill<uint64_t>(nim->data, values, n); break;
    case DT_FLOAT32: Fill<float>(nim->data, values, n); break;
    case DT_FLOAT64: Fill<double>(nim->data, values, n); break;
    default: break;  // other types are written as zeroes
  }
}

// Writes the pieces one after the other, gzipped when `gz`; false when any write fails.
bool WriteBytes(const std::string& path, bool gz,
                std::initializer_list<std::pair<const char*, size_t>> pieces) {
  // The && stops further writes once one fails, but the file is still closed; the close runs
  // before ok is tested, so a failed close is reported even when every write succeeded.
  if (gz) {
    gzFile f = gzopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = true;
    for (const auto& piece : pieces)
      ok = ok && gzwrite(f, piece.first, static_cast<unsigned>(piece.second)) ==
                     static_cast<int>(piece.second);
    return gzclose(f) == Z_OK && ok;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = true;
  for (const auto& piece : pieces)
    ok = ok && std::fwrite(piece.first, 1, piece.second, f) == piece.second;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool WriteNiftiFile(const std::string& path, const NiftiFileContents& contents) {
  const bool gz = EndsWith(path, ".gz");
  // The name without .gz decides the layout, e.g. brain.hdr.gz gives plain brain.hdr and so a
  // pair.
  const std::string plain = gz ? path.substr(0, path.size() - 3) : path;
  const bool pair = EndsWith(plain, ".hdr");
  // dims[0] is the number of dimensions: 4 only when there is more than one volume, so a single
  // volume is written as 3-D; the unused dimensions are 1.
  const int64_t dims[8] = {contents.size[3] > 1 ? 4 : 3, contents.size[0], contents.size[1], contents.size[2],
                           contents.size[3], 1, 1, 1};
  // The final 1 has the library allocate the voxel data, so a null `values` or a type FillData
  // does not handle leaves what the library put there.
  nifti_image* nim = nifti_make_new_nim(dims, contents.datatype, 1);
  if (nim == nullptr) return false;
  if (contents.values != nullptr) FillData(nim, contents.values);

  // Voxel sizes are set in both places the nifti_image keeps them, so the two agree.
  nim->dx = nim->pixdim[1] = contents.voxel_size[0];
  nim->dy = nim->pixdim[2] = contents.voxel_size[1];
  nim->dz = nim->pixdim[3] = contents.voxel_size[2];
  nim->scl_slope = contents.slope;
  nim->scl_inter = contents.inter;
  // The 3x4 affine becomes a 4x4 matrix whose bottom row is 0 0 0 1.
  nifti_dmat44 m = {};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = contents.affine[r][c];
  m.m[3][3] = 1.0;
  nim->sform_code = contents.sform_code;
  nim->sto_xyz = m;
  nim->qform_code = contents.qform_code;
  if (contents.qform_code > 0) {
    double dx, dy, dz;
    // The quaternion and offsets come from the same matrix as the sform; the voxel sizes it
    // reports in dx, dy, dz are dropped, keeping the ones set above.
    nifti_dmat44_to_quatern(m, &nim->quatern_b, &nim->quatern_c, &nim->quatern_d,
                            &nim->qoffset_x, &nim->qoffset_y, &nim->qoffset_z, &dx, &dy, &dz,
                            &nim->qfac);
  }

  // The file type follows version and layout, e.g. version 2 with a .hdr path gives the NIfTI-2
  // pair type.
  nim->nifti_type = contents.version == 2 ? (pair ? NIFTI_FTYPE_NIFTI2_2 : NIFTI_FTYPE_NIFTI2_1)
                                      : (pair ? NIFTI_FTYPE_NIFTI1_2 : NIFTI_FTYPE_NIFTI1_1);
  // The header record is filled by the library and written here, with the data after it in one
  // file or beside it in a pair.
  std::vector<char> header;
  if (contents.version == 2) {
    nifti_2_header h;
    nifti_convert_nim2n2hdr(nim, &h);
    // The magic is set to match the layout: ni1 or ni2 for a pair, n+1 or n+2 for one file; the
    // NIfTI-2 magic is eight bytes with its fixed tail.
    std::memcpy(h.magic, pair ? "ni2\0\r\n\032\n" : "n+2\0\r\n\032\n", 8);
    // In one file the voxels start after the header and the four extension bytes; in a pair they
    // start at byte 0 of the .img.
    h.vox_offset = pair ? 0 : sizeof h + 4;
    header.assign(reinterpret_cast<const char*>(&h), reinterpret_cast<const char*>(&h) + sizeof h);
  } else {
    nifti_1_header h;
    nifti_convert_nim2n1hdr(nim, &h);
    std::memcpy(h.magic, pair ? "ni1" : "n+1", 4);
    h.vox_offset = pair ? 0.0f : static_cast<float>(sizeof h + 4);
    header.assign(reinterpret_cast<const char*>(&h), reinterpret_cast<const char*>(&h) + sizeof h);
  }
  header.resize(header.size() + 4, 0);  // no extensions
  const char* data = static_cast<const char*>(nim->data);
  const size_t data_bytes = static_cast<size_t>(nim->nvox) * nim->nbyper;
  bool ok;
  if (pair) {
    // The image name swaps .hdr for .img and keeps .gz, e.g. a.hdr.gz gives a.img.gz.
    const std::string image = plain.substr(0, plain.size() - 4) + ".img" + (gz ? ".gz" : "");
    // The header file is written first; when it fails, the image is not written.
    ok = WriteBytes(path, gz, {{header.data(), header.size()}}) &&
         WriteBytes(image, gz, {{data, data_bytes}});
  } else {
    ok = WriteBytes(path, gz, {{header.data(), header.size()}, {data, data_bytes}});
  }
  nifti_image_free(nim);
  return ok;
}
