#pragma once
// A console reporter that also keeps, for each benchmark, the fastest time per iteration over its
// repetitions: the least disturbed measure on a shared machine, which the ratio summaries use; and
// the fastest processor time, which a busy machine's waits for a core leave out.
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
      const double iterations = static_cast<double>(run.iterations);
      const double seconds = run.real_accumulated_time / iterations;
      const double cpu = run.cpu_accumulated_time / iterations;
      Keep(run.run_name.function_name, seconds, cpu);
      // A benchmark run over several arguments is also kept per argument: "BM_Name/2".
      if (!run.run_name.args.empty()) {
        Keep(run.run_name.function_name + "/" + run.run_name.args, seconds, cpu);
      }
    }
  }

  // Whether the benchmark of this function name has run.
  bool Has(const std::string& name) const { return best_.count(name) != 0; }
  // Its fastest seconds per iteration, wall-clock and processor; only for a name that Has.
  double Fastest(const std::string& name) const { return best_.at(name); }
  double FastestCpu(const std::string& name) const { return best_cpu_.at(name); }
  // Its slowest wall-clock seconds per iteration: with the fastest, the spread over repetitions.
  double Slowest(const std::string& name) const { return worst_.at(name); }

 private:
  void Keep(const std::string& name, double seconds, double cpu) {
    auto it = best_.find(name);
    if (it == best_.end() || seconds < it->second) best_[name] = seconds;
    auto cpu_it = best_cpu_.find(name);
    if (cpu_it == best_cpu_.end() || cpu < cpu_it->second) best_cpu_[name] = cpu;
    auto worst_it = worst_.find(name);
    if (worst_it == worst_.end() || seconds > worst_it->second) worst_[name] = seconds;
  }

  std::map<std::string, double> best_;
  std::map<std::string, double> best_cpu_;
  std::map<std::string, double> worst_;
};
