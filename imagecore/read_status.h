#pragma once
// The outcome of a reader that returns its failure instead of ending the process. Every reader of
// the system (SCN scenes, the Analyze import, NIfTI, ...) has such a form; its process-ending form
// prints `message` and exits with `exit_status`, so both forms fail for the same reason with the
// same words.
#include <string>
#include <utility>

struct ReadStatus {
  // 0 when the read succeeded; otherwise the status the process-ending form exits with (-1 for the
  // image core, 2, 3 or 4 for the Analyze import).
  int exit_status = 0;
  // Empty on success; otherwise the one line the process-ending form prints, without its final
  // line break (for example "Error:Cannot open file in ReadScene").
  std::string message;

  bool ok() const { return exit_status == 0; }
  static ReadStatus Ok() { return ReadStatus{}; }
  static ReadStatus Failed(int status, std::string text) {
    return ReadStatus{status, std::move(text)};
  }
};
