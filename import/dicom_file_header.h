#pragma once
// What the header of one DICOM file says, read through GDCM without its pixel data: the series it
// belongs to and the place and rescaling of each slice it holds (one, or each frame of an enhanced
// multi-frame file).
#include <string>
#include <vector>

#include "import/dicom_geometry.h"
#include "import/volume_kind.h"


struct DicomFileHeader {
  std::string series_uid, series_description, series_number, modality;
  int rows = 0, columns = 0;  // 0 when absent: no image (a report, a DICOMDIR, ...)
  int samples_per_pixel = 1;   // 1 when absent
  int bits_allocated = 0;      // 0 when absent
  bool signed_pixels = false;  // Pixel Representation 1
  std::string photometric;     // Photometric Interpretation, "MONOCHROME2" when absent
  // One per slice the file holds; a label names the file, with the frame for multi-frame files.
  std::vector<DicomSlicePlacement> slices;
  std::vector<double> slopes, intercepts;  // Rescale Slope and Intercept per slice (1 and 0 when absent)
  // Whether the pixel data are compressed (encapsulated), and the bytes from the start of their
  // value to the end of the file (0 without pixel data): uncompressed data need their full length.
  bool encapsulated = false;
  long long pixel_bytes_in_file = 0;
  // Empty, or why the file's frames cannot be placed (frames declared but not described).
  std::string frame_fault;
};

// Reads the header of the regular file at `path`; `label` names it in the slices' labels. False for
// a file without the DICOM preamble (see HasDicomPreamble), anything GDCM cannot parse as DICOM, a
// file that is not regular (a FIFO is never opened) and a missing file. Never allocates by a count read from the header beyond what the file holds.
bool ReadDicomFileHeader(const std::string& path, const std::string& label, DicomFileHeader* out);
