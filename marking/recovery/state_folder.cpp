/*
 * Picks the per-user folder for kept state from XDG_STATE_HOME, falling back to HOME, and ignores
 * values that do not start with a slash.
 */
#include "marking/recovery/state_folder.h"

#include <cstdlib>

namespace {

// An environment variable that names an absolute path, or "".
std::string AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // An unset or relative value is treated as absent.
  if (value == nullptr || value[0] != '/') return "";
  return value;
}

}  // namespace

std::string UserStateFolder() {
  const std::string state_home = AbsoluteFromEnvironment("XDG_STATE_HOME");
  if (!state_home.empty()) return state_home + "/dorvane";
  const std::string home = AbsoluteFromEnvironment("HOME");
  if (home.empty()) return "";
  return home + "/.local/state/dorvane";
}
