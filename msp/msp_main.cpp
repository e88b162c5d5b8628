// dorvane-msp: the plane of a saved marking in voxels and millimetres, two markings compared,
// and the automatic proposal written as point files, from the command line. Exit statuses in
// exit_status.h and the README.
#include <cstdio>

#include "marking/study/dorvane_version.h"
#include "msp/command_line.h"
#include "msp/exit_status.h"
#include "msp/msp_run.h"

int main(int argc, char** argv) {
  MspCommand command;
  const std::string problem = ParseMspCommandLine(argc, argv, &command);
  if (!problem.empty()) {
    std::fprintf(stderr, "dorvane-msp: %s\n%s", problem.c_str(), kMspUsage);
    return kMspWrongArguments;
  }
  if (command.kind == MspCommandKind::kVersion) {
    std::printf("dorvane-msp %s\n", DorvaneVersion());
    return std::fflush(stdout) == 0 ? kMspDone : kMspOutputFailed;
  }
  if (command.kind == MspCommandKind::kHelp) {
    std::printf("%s%s", kMspUsage, kMspHelp);
    return std::fflush(stdout) == 0 ? kMspDone : kMspOutputFailed;
  }
  return RunMspCommand(command, stdout, stderr);
}
