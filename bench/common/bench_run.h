#pragma once
// What every benchmark program with files of its own does around its benchmarks: a fresh
// temporary folder for the files, and a run that prints the ratio summary after the table.
#include <benchmark/benchmark.h>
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

// Runs the benchmarks the command line selects through `reporter`, then its PrintSummary().
// Returns 1 for an argument the benchmark library does not know, else 0.
template <typename SummaryReporter>
int RunBenchmarksWithSummary(int* argc, char** argv, SummaryReporter* reporter) {
  benchmark::Initialize(argc, argv);
  int status = 0;
  if (benchmark::ReportUnrecognizedArguments(*argc, argv)) {
    status = 1;
  } else {
    benchmark::RunSpecifiedBenchmarks(reporter);
    reporter->PrintSummary();
  }
  benchmark::Shutdown();
  return status;
}
