#include "marking/study/dorvane_version.h"

const char* DorvaneVersion() {
  return DORVANE_VERSION;  // set by the build from the project's version
}
