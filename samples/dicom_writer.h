#pragma once
// Small DICOM series for the tests and benchmarks, written through GDCM: a grid of 16-bit voxels placed in the
// patient by an orientation, an origin and spacings, one file per slice or one enhanced multi-frame
// file, in any transfer syntax GDCM writes.
#include <functional>
#include <string>
#include <vector>

struct DicomSampleSeries {
  std::string folder;
  std::string uid = "1.2.826.0.1.3680043.2.1125.1";  // Series Instance UID
  std::string number = "3";
  std::string description = "T1 test";
  std::string modality = "MR";
  int columns = 6, rows = 5, slices = 4;
  double row_direction[3] = {1, 0, 0};     // LPS direction along a row
  double column_direction[3] = {0, 1, 0};  // LPS direction down a column
  double origin[3] = {0, 0, 0};            // LPS centre of the first pixel of slice 0
  double pixel_spacing[2] = {1.0, 1.0};    // between rows, between columns
  double slice_gap = 2.0;  // slice k lies k * slice_gap along the normal (negative: against it)
  double slope = 1, intercept = 0;
  std::vector<double> slice_slopes;  // the slope of slice k when given, else `slope`
  std::string photometric = "MONOCHROME2";
  int samples_per_pixel = 1;  // the pixel data hold one sample per pixel whatever this says
  // Stored value of column c, row r of slice k (k in the order of positions above).
  std::function<int(int c, int r, int k)> value = [](int c, int r, int k) {
    return c + 10 * r + 100 * k;
  };
  // File name of slice k; "IM<k>.dcm" when empty. Shuffling it shuffles the files.
  std::vector<std::string> file_names;
  bool multi_frame = false;  // one enhanced MR file, frames in the order of `frame_order`
  std::vector<int> frame_order;  // the slice each frame holds; 0, 1, ... when empty
  int declared_frames = 0;       // Number of Frames written when not 0, else the slice count
  std::string transfer_syntax = "1.2.840.10008.1.2.1";  // a UID; explicit VR little endian
};

// The LPS position of slice k of `s`.
void DicomSampleSlicePosition(const DicomSampleSeries& s, int k, double position[3]);

// Writes `s` into its folder (which must exist); returns the files written, or ends the
// program with a message when GDCM cannot write them.
std::vector<std::string> WriteDicomSampleSeries(const DicomSampleSeries& s);

// Rewrites the DICOM file at `path` in the transfer syntax `uid` (compressing it as GDCM does);
// false when GDCM cannot.
bool ChangeDicomTransferSyntax(const std::string& path, const std::string& uid);
