#pragma once
// The downhill simplex (Nelder-Mead) search for a maximum of a function of three parameters; it
// needs no derivatives, which the similarity of a sampled volume does not have everywhere.
#include <functional>

struct SimplexResult {
  double at[3] = {0, 0, 0};
  double value = 0;
  int evaluations = 0;
};

// Climbs `f` from `start`, the first simplex reaching `step[i]` along parameter i. Stops when every
// vertex lies within `tolerance[i]` of the best along each parameter, or after `max_evaluations`.
SimplexResult MaximiseBySimplex(const std::function<double(const double*)>& f,
                                const double start[3], const double step[3],
                                const double tolerance[3], int max_evaluations);
