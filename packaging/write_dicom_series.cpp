// write_dicom_series FOLDER: a small DICOM series (6 x 5 columns and rows, 4 slices) written into
// FOLDER, for the install check to read with the installed programs.
#include <cstdio>
#include <filesystem>

#include "samples/dicom_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_dicom_series FOLDER\n");
    return 2;
  }
  DicomSampleSeries series;
  series.folder = argv[1];
  std::filesystem::create_directories(series.folder);
  WriteDicomSampleSeries(series);
  return 0;
}
