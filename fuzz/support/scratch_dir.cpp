/*
 * On first call, creates one mkdtemp folder under the system temporary directory, keeps its path
 * for the rest of the process and registers its removal with atexit. WriteWholeFile writes a whole
 * file and aborts on any failure.
 */
#include "fuzz/support/scratch_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

std::string* g_dir = nullptr;

void RemoveScratchDir() {
  std::error_code ignored;
  if (g_dir != nullptr) std::filesystem::remove_all(*g_dir, ignored);
}

[[noreturn]] void HarnessFailure(const char* what, const std::string& path) {
  std::fprintf(stderr, "fuzz harness: cannot %s %s\n", what, path.c_str());
  std::abort();
}

}  // namespace

const std::string& ScratchDir() {
  if (g_dir == nullptr) {
    std::string name = (std::filesystem::temp_directory_path() / "dorvane-fuzz-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) HarnessFailure("create", name);
    g_dir = new std::string(name);
    std::atexit(RemoveScratchDir);
  }
  return *g_dir;
}

void WriteWholeFile(const std::string& path, const unsigned char* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) HarnessFailure("open", path);
  // A zero-size write counts as done without calling fwrite. The result of fclose is checked too,
  // since buffered data can fail only when it is flushed there.
  bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) HarnessFailure("write", path);
}
