#pragma once
// Running a parsed dorvane-msp command: reports on `out`, one "dorvane-msp: ..." line per failure
// on `err`.
#include <cstdio>

#include "msp/command_line.h"

// Exit statuses of the command.
constexpr int kMspDone = 0;
constexpr int kMspWrongArguments = 1;
constexpr int kMspPointFileRefused = 2;  // a point file or the pair list
constexpr int kMspVolumeRefused = 3;
constexpr int kMspOutputFailed = 4;

// Runs `command` (fit or compare) and returns its exit status: kMspDone when every file or pair
// was reported, else the largest status among the failures. A refused file or pair is reported
// on `err` and the others still are on `out`; a refused --volume stops the command at once.
int RunMspCommand(const MspCommand& command, std::FILE* out, std::FILE* err);
