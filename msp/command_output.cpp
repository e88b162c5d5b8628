/*
 * Sends results to the output stream and failures, prefixed "dorvane-msp: ", to the error stream,
 * keeping the largest exit status for Finish.
 */
#include "msp/command_output.h"

#include <algorithm>

#include "msp/exit_status.h"

void CommandOutput::Fail(const ReadStatus& status) {
  Tell(status.message);
  // Statuses combine by maximum: 2 then 3 leaves 3.
  status_ = std::max(status_, status.exit_status);
}

void CommandOutput::Tell(const std::string& line) {
  std::fprintf(err_, "dorvane-msp: %s\n", line.c_str());
  std::fflush(err_);
}

void CommandOutput::Print(const std::string& text) {
  if (std::fputs(text.c_str(), out_) == EOF) output_failed_ = true;
}

int CommandOutput::Finish() {
  if (std::fflush(out_) != 0 || std::ferror(out_) || output_failed_) {
    std::fprintf(err_, "dorvane-msp: the output could not be written\n");
    status_ = std::max(status_, kMspOutputFailed);
  }
  return status_;
}
