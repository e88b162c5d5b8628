#pragma once
// What the DICOM readers share in their refusals: the status (that of every refused open, as the
// Analyze and NIfTI readers give it) and how a file is named in a message.
#include <string>

#include "imagecore/read_status.h"

constexpr int kDicomRefused = 2;

inline ReadStatus RefuseDicom(const std::string& text) {
  return ReadStatus::Failed(kDicomRefused, text);
}

// The file's own name without its folder: the messages name the series' folder once.
inline std::string DicomFileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
