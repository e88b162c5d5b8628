#pragma once
// The command line of dorvane-msp: its commands, files and options.
#include <string>
#include <vector>

enum class MspCommandKind { kHelp, kFit, kCompare };

struct MspCommand {
  MspCommandKind kind = MspCommandKind::kHelp;
  std::vector<std::string> files;  // fit: the point files; compare: the pairs, one after another
  std::string pair_list;           // compare --pairs LIST; empty when not given
  std::string volume;              // --volume VOLUME; empty when not given
  bool csv = false;                // --csv
};

// The usage lines, each ending with a line break.
extern const char kMspUsage[];
// What --help prints after the usage lines.
extern const char kMspHelp[];

// Parses argv[1..argc-1]. Options may stand anywhere after the command, as "--volume V" or
// "--volume=V"; "--" makes every later word a file. Returns an empty string on success, else the
// problem in one line (without a line break); `command` is then unspecified.
std::string ParseMspCommandLine(int argc, const char* const* argv, MspCommand* command);
