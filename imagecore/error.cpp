/*
 * Error builds the same failure value that ErrorStatus returns and passes it to ExitWithStatus,
 * which prints the message to standard error and then calls FatalExit with its status.
 */
#include "imagecore/error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "imagecore/fatal_exit.h"

void Error(const char* msg, const char* func) {
  ExitWithStatus(ErrorStatus(msg, func));
}

void Warning(const char* msg, const char* func) {
  std::fprintf(stdout, "Warning:%s in %s\n", msg, func);
}

ReadStatus CannotOpenStatus(const char* path) {
  return ReadStatus::Failed(-1, std::string("Cannot open ") + path + ": " + std::strerror(errno));
}

ReadStatus ErrorStatus(const char* msg, const char* func) {
  return ReadStatus::Failed(-1, std::string("Error:") + msg + " in " + func);
}

void ExitWithStatus(const ReadStatus& failure) {
  std::fprintf(stderr, "%s\n", failure.message.c_str());
  FatalExit(failure.exit_status);
}
