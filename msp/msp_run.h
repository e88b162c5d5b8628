#pragma once
// Running a parsed dorvane-msp command: reports on `out`, one "dorvane-msp: ..." line per failure
// on `err`.
#include <cstdio>

#include "msp/command_line.h"
#include "msp/exit_status.h"

// Runs `command` and returns its exit status: kMspDone when every file, pair or volume was
// reported, else the largest status among the failures (propose: kMspPointFileKept when nothing
// failed but an existing point file was kept). A refused file, pair or volume is reported on
// `err` and the others still are on `out`; a refused --volume stops the command at once.
int RunMspCommand(const MspCommand& command, std::FILE* out, std::FILE* err);
