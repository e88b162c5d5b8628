#pragma once
// What propose reports for each volume: a readable block, or one CSV line under a header line.
// Numbers never depend on the process locale.
#include <string>
#include <vector>

#include "imagecore/msp_proposal.h"
#include "marking/lines/slice_placement.h"
#include "msp/plane_geometry.h"

enum class ProposalResult {
  kWritten,  // the point file was written
  kKept,     // an existing point file was kept
  kRefused,  // nothing written: the volume could not be read or marked, or the write failed
};

// One volume's outcome.
struct VolumeProposal {
  std::string volume;      // as given
  std::string point_file;  // where its point file is (or would have been) written
  ProposalResult result = ProposalResult::kRefused;
  std::string reason;  // kKept and kRefused: why, in one line
  // The rest is meaningful when written, and for a kept point file as far as the flags say.
  bool has_plane = false;       // in_voxels (and the others as their flags say) are known
  bool has_rows = false;        // range.first_row and range.last_row are known
  bool has_similarity = false;  // proposal.similarity is known
  MarkedRange range = {0, 0, 0};  // range.slices goes with the plane
  // How the marked axes were chosen when the header did not say, e.g. "sagittal (--orientation)"
  std::string orientation;
  // The orientation marked along, for the CSV: "sagittal", "axial" or "coronal", and where it
  // came from: "header", "option" (--orientation) or "default" (assumed: nothing said).
  std::string orientation_name;
  std::string orientation_from;
  // What the read said about the volume, as the window logs it: the orientation the header gave,
  // "4-D volume: ...", ...
  std::vector<std::string> notes;
  MidPlaneProposal proposal;
  Plane in_voxels = {{0, 0, 0}, 0};
  bool has_millimetres = false;
  Plane in_millimetres = {{0, 0, 0}, 0};
  bool has_scanner = false;
  Plane in_scanner = {{0, 0, 0}, 0};
  std::string no_millimetres;  // why there are none, when the volume's voxel sizes do not allow
  double seconds = 0;          // reading, proposing and writing
};

// The readable block of a written point file (the others are told on the error stream).
std::string ProposalReportText(const VolumeProposal& proposal);

std::string ProposalCsvHeader();
// Every volume has its line; the figures that are not known (those of a volume refused, and of a
// kept point file those that could not be read back) are left empty.
std::string ProposalCsvLine(const VolumeProposal& proposal);
