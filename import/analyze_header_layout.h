#pragma once
// The Analyze 7.5 header as it lies in a file: 348 bytes, every field in the byte order of the file
// (found from sizeof_hdr, which reads 348 in it). This record only describes the layout: the
// reader and the writer take each field at its offset with the field I/O's explicit byte-order
// getters and setters, never the record whole, so the host's own layout and order do not matter.
#include <cstddef>
#include <cstdint>

struct AnalyzeHeaderLayout {
  // header_key
  int32_t sizeof_hdr;     //   0  348
  char data_type[10];     //   4
  char db_name[18];       //  14
  int32_t extents;        //  32
  int16_t session_error;  //  36
  char regular;           //  38
  char hkey_un0;          //  39
  // image_dimension
  int16_t dim[8];         //  40  rank, then x, y, z and time points
  char vox_units[4];      //  56
  char cal_units[8];      //  60
  int16_t unused1;        //  68
  int16_t datatype;       //  70  sample type (8: signed 32-bit, 16: float)
  int16_t bitpix;         //  72  bits per sample
  int16_t dim_un0;        //  74
  float pixdim[8];        //  76  [1..3]: voxel sizes along x, y, z
  float vox_offset;       // 108
  float funused1;         // 112
  float funused2;         // 116
  float funused3;         // 120
  float cal_max;          // 124
  float cal_min;          // 128
  float compressed;       // 132
  float verified;         // 136
  int32_t glmax;          // 140
  int32_t glmin;          // 144
  // data_history
  char descrip[80];       // 148
  char aux_file[24];      // 228
  char orient;            // 252
  char originator[10];    // 253
  char generated[10];     // 263
  char scannum[10];       // 273
  char patient_id[10];    // 283
  char exp_date[10];      // 293
  char exp_time[10];      // 303
  char hist_un0[3];       // 313
  int32_t views;          // 316
  int32_t vols_added;     // 320
  int32_t start_field;    // 324
  int32_t field_skip;     // 328
  int32_t omax;           // 332
  int32_t omin;           // 336
  int32_t smax;           // 340
  int32_t smin;           // 344
};                        // 348

constexpr int kAnalyzeHeaderBytes = 348;

// The offsets of the fields Dorvane reads and writes.
constexpr long kAnalyzeSizeofHdrAt = offsetof(AnalyzeHeaderLayout, sizeof_hdr);
constexpr long kAnalyzeDimAt = offsetof(AnalyzeHeaderLayout, dim);
constexpr long kAnalyzeDatatypeAt = offsetof(AnalyzeHeaderLayout, datatype);
constexpr long kAnalyzeBitpixAt = offsetof(AnalyzeHeaderLayout, bitpix);
// pixdim[1], the first voxel size (pixdim[0] is unused).
constexpr long kAnalyzeVoxelSizesAt = offsetof(AnalyzeHeaderLayout, pixdim) + sizeof(float);
