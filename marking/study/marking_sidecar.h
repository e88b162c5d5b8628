#pragma once
// The small JSON file beside each point file of a study: who saved the marks and when, with which
// Dorvane, on which slices and rows, and which volume file they were made on (its size and the
// SHA-256 of its bytes), so that a changed volume is noticed on resume. The point file itself
// keeps its own format. Every field's name is here and only here.
#include <string>
#include <vector>

#include "marking/volume/slice_line.h"

struct MarkingSidecar {
  std::string rater;            // empty for a proposal written by dorvane-msp propose
  std::string saved_at;         // UTC, "2026-12-17T16:37:42Z"
  std::string dorvane_version;  // DorvaneVersion() of the program that saved
  std::vector<int> slices;      // the volume y of each marked slice, in the file's order
  int first_row = 0;            // the range marked
  int last_row = 0;
  int volume_size[3] = {0, 0, 0};  // the volume as stored
  std::string volume_sha256;       // Sha256OfVolume, as 64 lower-case hex digits
  bool proposal = false;           // true for the automatic proposal, not yet marked by hand
  // A proposal's mirror similarity (MidPlaneProposal::similarity); older sidecars lack it.
  bool has_similarity = false;
  double similarity = 0;
};

// The sidecar of marks just made: lines[0..count-1] on the volume at `volume_path` (hashed here,
// read in pieces), saved now by `rater`. False, with *error, when the volume cannot be read.
bool DescribeMarking(const std::string& volume_path, const SliceLine* lines, int count,
                     int first_row, int last_row, const int stored_size[3],
                     const std::string& rater, bool proposal, MarkingSidecar* out,
                     std::string* error);

std::string FormatSidecar(const MarkingSidecar& sidecar);

// Reads a sidecar's text; false, with *error saying which field is missing or wrong, for
// anything that is not a sidecar of this form.
bool ParseSidecar(const std::string& text, MarkingSidecar* out, std::string* error);

// ParseSidecar of the file at `path`; false when there is none or it is not a sidecar.
bool ReadSidecar(const std::string& path, MarkingSidecar* out, std::string* error);

// Writes the sidecar of `point_file` (SidecarOf) safely. False, with *error, when it cannot.
bool WriteSidecar(const std::string& point_file, const MarkingSidecar& sidecar, std::string* error);

// The date part of `saved_at` ("2026-12-17").
std::string SavedDate(const MarkingSidecar& sidecar);

// The time now in the sidecar's form.
std::string UtcNow();
