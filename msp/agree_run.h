#pragma once
// dorvane-msp agree: the point files of several folders paired by their path under each folder,
// measured pair by pair as compare measures them, and summed up per pair of folders.
#include "msp/command_line.h"
#include "msp/command_output.h"

// Runs agree on `command.files` (the folders). Returns the run's exit status: the largest of the
// failures (a folder or point file unreadable, a volume refused), kMspWrongArguments before
// anything is read when two folders are one or stand for one rater, and kMspPointFileRefused
// when no point file is in two of the folders.
int RunAgree(const MspCommand& command, CommandOutput& output);
