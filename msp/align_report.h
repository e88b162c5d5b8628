#pragma once
// What align reports: a readable block, or one CSV line under a header line. Numbers never depend
// on the process locale.
#include <string>

#include "marking/align/plane_alignment.h"

enum class AlignResult {
  kWritten,  // the three outputs were written
  kKept,     // an output existed and was kept; nothing written
  kRefused,  // no plane, an unreadable volume or a failed write
};

struct VolumeAlignment {
  std::string volume;   // as given
  std::string plane_from;  // the point file, or "the proposal"
  std::string transform_itk, transform_flirt, aligned;  // the outputs' paths
  bool header_only = false;
  AlignResult result = AlignResult::kRefused;
  std::string reason;  // kKept and kRefused: why, in one line
  PlaneAlignment alignment;  // meaningful when written
};

std::string AlignReportText(const VolumeAlignment& outcome);
std::string AlignCsvHeader();
// The figures of a volume not written are left empty.
std::string AlignCsvLine(const VolumeAlignment& outcome);
