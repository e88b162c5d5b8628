/*
 * Sorts its own copy of the values once, then takes the median, 95th percentile and largest by
 * rank and the mean from the sum.
 */
#include "msp/agreement_summary.h"

#include <algorithm>
#include <numeric>

SummaryFigures Summarise(std::vector<double> values) {
  SummaryFigures figures;
  const size_t n = values.size();
  if (n == 0) return figures;
  std::sort(values.begin(), values.end());
  figures.count = n;
  figures.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  figures.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(n);
  // ceil(0.95 n) in whole numbers, so that 20 values give rank 19 and not 19.000000000000004.
  const size_t rank = (95 * n + 99) / 100;
  // 10 values give rank (950 + 99) / 100 = 10, the largest; 21 values give rank 2094 / 100 = 20.
  figures.percentile95 = values[rank - 1];
  figures.largest = values.back();
  return figures;
}
