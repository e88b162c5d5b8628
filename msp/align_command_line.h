#pragma once
// The command line of dorvane-msp align: one volume, where its plane comes from and where the
// outputs go.
#include <string>

#include "msp/command_line.h"

// Parses argv[2..argc-1] of an align command into *command (kind, files, csv, align), as
// ParseMspCommandLine parses the other commands' words. Returns "" or the problem in one line.
std::string ParseAlignCommandLine(int argc, const char* const* argv, MspCommand* command);
