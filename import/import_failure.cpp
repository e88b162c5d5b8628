/*
 * Prints the printf-style message to standard error as given, then passes `status` to FatalExit.
 */
#include "import/import_failure.h"

#include <cstdarg>
#include <cstdio>

#include "imagecore/fatal_exit.h"

void ImportFailure(int status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  FatalExit(status);
}
