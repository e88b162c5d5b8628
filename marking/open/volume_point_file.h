#pragma once
// Where the point file of a volume lies, whatever its kind: beside a volume file
// (PointFileName), and beside the folder of a DICOM series (DicomPointFileName), never inside it.
#include <string>

// The point file's path for the volume at `path` (absolute for a DICOM series: its folder is
// named by it). A DICOM file or folder whose series cannot be found falls back to the name beside
// the folder, as a folder of one series gives it.
std::string VolumePointFileName(const std::string& path);
