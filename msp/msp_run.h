#pragma once
// Running a parsed dorvane-msp command: reports on `out`, one "dorvane-msp: ..." line per failure
// on `err`.
#include <cstdio>

#include "msp/command_line.h"

// Exit statuses of the command.
constexpr int kMspDone = 0;
constexpr int kMspWrongArguments = 1;
// a point file or the pair list; propose: no midline found; agree: a folder, or nothing paired
constexpr int kMspPointFileRefused = 2;
constexpr int kMspVolumeRefused = 3;
constexpr int kMspOutputFailed = 4;   // the output, or propose's point file, not written
constexpr int kMspPointFileKept = 5;  // propose: nothing failed, but a point file was kept

// Runs `command` and returns its exit status: kMspDone when every file, pair or volume was
// reported, else the largest status among the failures (propose: kMspPointFileKept when nothing
// failed but an existing point file was kept). A refused file, pair or volume is reported on
// `err` and the others still are on `out`; a refused --volume stops the command at once.
int RunMspCommand(const MspCommand& command, std::FILE* out, std::FILE* err);
