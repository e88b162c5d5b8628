#pragma once
// dorvane-msp propose: for each volume, the automatic proposal written as the point file the
// window writes after an open with the range dialog's defaults (or the given range), G and Enter.
#include "msp/command_line.h"
#include "msp/command_output.h"

// Runs propose over command.files with command.propose's settings; reports on `output` and
// returns the exit status (see exit_status.h). Two volumes whose point files would be one file stop
// the run before anything is read or written (kMspWrongArguments). An existing point file is
// never replaced without --force: it is kept, said so on the error stream, and the run goes on.
// Beside each point file goes its sidecar (SidecarOf), marked as a proposal, so that a study
// lists the volume as "proposal only".
int RunPropose(const MspCommand& command, CommandOutput& output);
