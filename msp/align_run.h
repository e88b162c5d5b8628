#pragma once
// dorvane-msp align: the tilt correction of one volume's plane written as an ITK transform, a
// FLIRT matrix and the aligned volume.
#include "msp/command_line.h"
#include "msp/command_output.h"

// Runs `command` (an align) and returns its exit status: kMspDone when all three outputs were
// written; kMspPointFileKept when an output existed (nothing is then written, unless --force);
// else the failure's status: no marks, marks that define no plane or no midline found
// (kMspPointFileRefused), a volume unreadable (kMspVolumeRefused), an output not written
// (kMspOutputFailed).
int RunAlign(const MspCommand& command, CommandOutput& output);
