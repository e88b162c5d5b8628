#pragma once
// The Analyze import's one way to fail: a single "** ..." line on standard error, then the end
// of the process through FatalExit.

// Prints the printf-style message to standard error and ends the process with `status`.
[[noreturn]] void ImportFailure(int status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
