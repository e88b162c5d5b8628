#pragma once
// The image core's two reports.

// Writes "Error:<msg> in <func>\n" to standard error and ends the process with exit status -1.
[[noreturn]] void Error(const char* msg, const char* func);

// Writes "Warning:<msg> in <func>\n" to standard output and returns.
void Warning(const char* msg, const char* func);
