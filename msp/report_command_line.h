#pragma once
// The command line of dorvane-msp report, apart from the other commands' table of options.
#include "msp/command_line.h"

// Parses argv[2..argc-1] of "dorvane-msp report ..." into `command` (kind, files, volume_root,
// report): DIR... [--volume-root D] --out REPORT_DIR [--flag-degrees X] [--flag-mm X], options
// as "--out D" or "--out=D", "--" making every later word a folder. Returns "" on success, else
// the problem in one line; `command` is then unspecified.
std::string ParseReportCommandLine(int argc, const char* const* argv, MspCommand* command);
