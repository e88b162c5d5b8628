#pragma once
// dorvane-msp report: the folders as agree takes them (one alone too), written as a page with a
// picture of every volume's planes and plots of the agreement, to look a whole study over.
#include "msp/command_line.h"
#include "msp/command_output.h"

// Runs report on `command.files` (the folders) into command.report.out_dir. Exit statuses as
// agree's: kMspWrongArguments before anything is read when two folders are one or stand for one
// rater; kMspOutputFailed before anything is read or drawn when the report's folder cannot be
// made or written, and when the page or a picture cannot be written; else the largest of the
// failures (a folder or point file unreadable, a volume refused: listed on the page with its
// reason and no picture). The volumes are read and drawn on every core.
int RunReport(const MspCommand& command, CommandOutput& output);
