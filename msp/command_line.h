#pragma once
// The command line of dorvane-msp: its commands, files and options.
#include <string>
#include <vector>

#include "marking/lines/slice_placement.h"
#include "marking/volume/slice_axes.h"
#include "msp/align_settings.h"
#include "msp/report_settings.h"

enum class MspCommandKind { kHelp, kVersion, kFit, kCompare, kPropose, kAgree, kReport, kAlign };

// What propose is told beyond its volumes.
struct ProposeSettings {
  bool rows_given = false;  // --rows FIRST:LAST; else the range dialog's first rows
  int first_row = 0;
  int last_row = 0;
  int slices = kDefaultMarkedSlices;       // --slices N
  // --orientation, for volumes whose header does not say; sagittal when not given
  Orientation orientation = Orientation::kSagittal;
  std::string out_dir;                     // --out DIR; empty: beside each volume
  bool force = false;                      // --force: replace existing point files
  bool orientation_given = false;          // --orientation was given
};

struct MspCommand {
  MspCommandKind kind = MspCommandKind::kHelp;
  // fit: the point files; compare: the pairs, one after another; propose: the volumes; agree:
  // and report: the folders of point files
  std::vector<std::string> files;
  std::string pair_list;    // compare --pairs LIST; empty when not given
  std::string volume;       // --volume VOLUME; empty when not given
  std::string volume_root;  // agree --volume-root DIR; empty when not given
  bool csv = false;         // --csv
  ProposeSettings propose;  // propose's options
  ReportSettings report;    // report's options
  AlignSettings align;      // align's options
};

// The usage lines, each ending with a line break.
extern const char kMspUsage[];
// What --help prints after the usage lines.
extern const char kMspHelp[];

// Parses argv[1..argc-1]. Options may stand anywhere after the command, as "--volume V" or
// "--volume=V"; "--" makes every later word a file. Returns an empty string on success, else the
// problem in one line (without a line break); `command` is then unspecified.
std::string ParseMspCommandLine(int argc, const char* const* argv, MspCommand* command);
