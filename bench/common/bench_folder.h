#pragma once
// A benchmark's own temporary folder for the files it writes.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

// A fresh folder under the system's temporary folder, removed with everything in it when the
// holder goes. path() is empty when the folder could not be made (a message is then printed).
class BenchFolder {
 public:
  explicit BenchFolder(const char* program) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(program) + "_XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    } else {
      std::fprintf(stderr, "%s: cannot create a temporary folder\n", program);
    }
  }
  ~BenchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
