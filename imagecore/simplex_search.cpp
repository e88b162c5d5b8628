/*
 * Maximises f over three variables with a downhill simplex. The start point and one step along
 * each axis form four vertices. Each round sorts them best first and replaces the worst by its
 * reflection, expansion or contraction through the centroid of the other three. When none of those
 * helps, every vertex shrinks towards the best. The search stops when each vertex lies within
 * tolerance of the best on every axis, or when the evaluation budget is used up.
 */
#include "imagecore/simplex_search.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Point = std::array<double, 3>;

struct Vertex {
  Point at;
  double value;
};

}  // namespace

SimplexResult MaximiseBySimplex(const std::function<double(const double*)>& f,
                                const double start[3], const double step[3],
                                const double tolerance[3], int max_evaluations) {
  SimplexResult result;
  // Every call of f passes through here, so the count includes the four starting vertices. The
  // budget is tested only at the top of the loop, so one round can exceed it by up to five
  // evaluations (a reflection, a contraction and three shrinks).
  auto evaluate = [&](const Point& p) {
    ++result.evaluations;
    return f(p.data());
  };
  std::array<Vertex, 4> v;
  v[0].at = {start[0], start[1], start[2]};
  v[0].value = evaluate(v[0].at);
  for (int i = 0; i < 3; ++i) {
    v[i + 1].at = v[0].at;
    v[i + 1].at[i] += step[i];
    v[i + 1].value = evaluate(v[i + 1].at);
  }
  auto toward = [](const Point& from, const Point& to, double t) {
    Point p;
    for (int i = 0; i < 3; ++i) p[i] = from[i] + t * (to[i] - from[i]);
    return p;
  };
  while (result.evaluations < max_evaluations) {
    std::sort(v.begin(), v.end(),
              [](const Vertex& a, const Vertex& b) { return a.value > b.value; });
    bool small = true;
    for (int k = 1; k < 4 && small; ++k)
      for (int i = 0; i < 3 && small; ++i)
        small = std::fabs(v[k].at[i] - v[0].at[i]) <= tolerance[i];
    if (small) break;
    Point centroid = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) centroid[i] += v[k].at[i] / 3.0;
    Vertex& worst = v[3];
    // t = -1 mirrors the worst vertex through the centroid: centroid - (worst - centroid).
    const Point reflected = toward(centroid, worst.at, -1.0);
    const double reflected_value = evaluate(reflected);
    if (reflected_value > v[0].value) {
      // t = -2 goes twice as far past the centroid. It is kept only if it beats the plain
      // reflection.
      const Point expanded = toward(centroid, worst.at, -2.0);
      const double expanded_value = evaluate(expanded);
      worst = expanded_value > reflected_value ? Vertex{expanded, expanded_value}
                                               : Vertex{reflected, reflected_value};
      continue;
    }
    // The reflection beats the second worst but not the best, so it is accepted without trying an
    // expansion.
    if (reflected_value > v[2].value) {
      worst = {reflected, reflected_value};
      continue;
    }
    // Contract towards the better of the worst vertex and its reflection.
    const bool outside = reflected_value > worst.value;
    const Point contracted = toward(centroid, outside ? reflected : worst.at, 0.5);
    const double contracted_value = evaluate(contracted);
    // Example: worst 0.2 and reflected 0.3 contract halfway from the centroid towards the
    // reflected point. The result is kept only if it exceeds 0.3.
    if (contracted_value > std::max(reflected_value, worst.value)) {
      worst = {contracted, contracted_value};
      continue;
    }
    // Nothing better along that line: shrink every vertex towards the best.
    for (int k = 1; k < 4; ++k) {
      v[k].at = toward(v[0].at, v[k].at, 0.5);
      v[k].value = evaluate(v[k].at);
    }
  }
  // The vertices may have changed since the last sort when the budget ends the loop, so the best
  // is searched for rather than assumed to be v[0].
  const Vertex& best = *std::max_element(
      v.begin(), v.end(), [](const Vertex& a, const Vertex& b) { return a.value < b.value; });
  for (int i = 0; i < 3; ++i) result.at[i] = best.at[i];
  result.value = best.value;
  return result;
}
