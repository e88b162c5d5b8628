#pragma once
// What every benchmark program with files of its own does around its benchmarks: a fresh
// temporary folder for the files (bench_folder.h), and a run that prints the ratio summary after
// the table.
#include <benchmark/benchmark.h>

#include "bench_folder.h"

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
