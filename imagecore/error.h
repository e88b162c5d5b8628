#pragma once
// The image core's two reports, and the bridge between a failure returned as a value and the
// process-ending form that prints it.
#include "imagecore/read_status.h"

// Writes "Error:<msg> in <func>\n" to standard error and ends the process with exit status -1.
[[noreturn]] void Error(const char* msg, const char* func);

// Writes "Warning:<msg> in <func>\n" to standard output and returns.
void Warning(const char* msg, const char* func);

// The failure that Error(msg, func) reports, as a value: status -1, "Error:<msg> in <func>".
ReadStatus ErrorStatus(const char* msg, const char* func);

// The failure of an input that the system would not open, "Cannot open <path>: <reason>" with
// errno's reason, status -1 as the SCN reader's other failures; call it while errno is fresh.
ReadStatus CannotOpenStatus(const char* path);

// Writes the failure's message and a line break to standard error and ends the process with its
// status: what every process-ending reader does with the failure its returning form gave.
[[noreturn]] void ExitWithStatus(const ReadStatus& failure);
