#include "imagecore/error.h"

#include <cstdio>

#include "imagecore/fatal_exit.h"

void Error(const char* msg, const char* func) {
  std::fprintf(stderr, "Error:%s in %s\n", msg, func);
  FatalExit(-1);
}

void Warning(const char* msg, const char* func) {
  std::fprintf(stdout, "Warning:%s in %s\n", msg, func);
}
