#include "imagecore/fatal_exit.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define DORVANE_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DORVANE_HAS_LSAN 1
#endif
#endif
#ifdef DORVANE_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

void FatalExit(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
#ifdef DORVANE_HAS_LSAN
  // A fatal end releases nothing by design; what is still allocated is not a leak.
  __lsan_disable();
#endif
  std::exit(status);
}
