#pragma once
// The figures that sum up a list of measurements between two raters over a study.
#include <cstddef>
#include <vector>

struct SummaryFigures {
  size_t count = 0;
  double median = 0;  // the middle value, or the mean of the two middle ones
  double mean = 0;
  // Nearest rank: the smallest value that at least 95% of the values do not exceed, the value of
  // rank ceil(0.95 n) in ascending order; with fewer than 20 values it is the largest.
  double percentile95 = 0;
  double largest = 0;
};

// The figures of `values`; all zero, with count 0, for no values.
SummaryFigures Summarise(std::vector<double> values);
