#pragma once
// The report's page, index.html: the folders and their colours, a table with a row per volume
// (sorted by any column when its header is clicked; a click on a row goes to the volume's
// picture), the agreement plots of every pair of folders, then each volume's picture, loaded
// only when it comes into view, with its figures and flags; flagged volumes first. Everything is
// in the one file and the pictures beside it: it opens from the file system, with no network.
#include <string>
#include <vector>

#include "msp/report_settings.h"
#include "msp/volume_agreement.h"

struct ReportedVolume {
  VolumeAgreement agreement;  // its point file, who marked it, the pairs measured
  std::string problem;        // why it has no picture (no volume, or one that cannot be read)
  std::vector<std::string> notes;  // what else to know: a point file refused, ...
  std::string picture;        // the picture's file name beside the page; "" without one
  int picture_width = 0;
  int picture_height = 0;
  bool has_similarity = false;  // a proposal's sidecar gave its mirror similarity
  double similarity = 0;
  std::vector<std::string> flags;  // why it is flagged, one reason each
};

struct PairPlots {
  std::string title;  // "A and B"
  std::string angles, distances, offsets;  // the SVG pictures (or a note each)
};

// The page of `volumes` (in the order shown) for `folders`.
std::string ReportPageHtml(const std::vector<RaterFolder>& folders,
                           const std::vector<ReportedVolume>& volumes,
                           const std::vector<PairPlots>& plots, const ReportSettings& settings);
