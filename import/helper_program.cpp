#include "import/helper_program.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

// The path of the running program, or empty when it cannot be told.
std::filesystem::path RunningProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self;
}

bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::string inner = path.lexically_normal().string();
  const std::string outer = folder.lexically_normal().string() + "/";
  return inner.compare(0, outer.size(), outer) == 0;
}

}  // namespace

std::string HelperProgramPath(const std::string& name) {
  const std::filesystem::path self = RunningProgram();
  const std::filesystem::path installed =
      (self.parent_path() / DORVANE_HELPERS_FROM_BIN / name).lexically_normal();
  std::error_code error;
  if (std::filesystem::is_regular_file(installed, error) && access(installed.c_str(), X_OK) == 0)
    return installed.string();
  // Only a program of the build tree runs the build tree's helpers: an installed one never
  // reaches into a folder that was merely named at build time.
  if (IsWithin(self, DORVANE_BUILD_DIR))
    return (std::filesystem::path(DORVANE_BUILD_DIR) / DORVANE_HELPERS_DIR / name).string();
  return installed.string();
}
