#pragma once
// A console reporter that also keeps, for each benchmark, the fastest time per iteration over its
// repetitions: the least disturbed measure on a shared machine, which the ratio summaries use.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class FastestReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      Keep(run.run_name.function_name, seconds);
      // A benchmark run over several arguments is also kept per argument: "BM_Name/2".
      if (!run.run_name.args.empty()) {
        Keep(run.run_name.function_name + "/" + run.run_name.args, seconds);
      }
    }
  }

  // Whether the benchmark of this function name has run.
  bool Has(const std::string& name) const { return best_.count(name) != 0; }
  // Its fastest seconds per iteration; only for a name that Has.
  double Fastest(const std::string& name) const { return best_.at(name); }

 private:
  void Keep(const std::string& name, double seconds) {
    auto it = best_.find(name);
    if (it == best_.end() || seconds < it->second) best_[name] = seconds;
  }

  std::map<std::string, double> best_;
};
