#pragma once
// Where a dorvane-msp command reports: its results on one stream, one "dorvane-msp: ..." line per
// failure on the other, and the exit status they add up to.
#include <cstdio>
#include <string>

#include "imagecore/read_status.h"

class CommandOutput {
 public:
  CommandOutput(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  // Reports a failure on the error stream and keeps the largest status.
  void Fail(const ReadStatus& status);
  // Tells `line` on the error stream, as a failure is told, without a status.
  void Tell(const std::string& line);
  // Writes `text` to the output stream; a write that fails is remembered.
  void Print(const std::string& text);
  // Flushes the output and returns the largest status of the failures (kMspOutputFailed when the
  // output could not be written), or 0.
  int Finish();

 private:
  std::FILE* out_;
  std::FILE* err_;
  int status_ = 0;
  bool output_failed_ = false;
};
