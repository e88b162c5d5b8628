/*
 * Normalises the three columns and rejects zero, non-finite or near-parallel ones. Among the six
 * permutations it then picks the one whose matched absolute cosines sum largest. Each cosine's
 * sign gives its direction, and the smallest absolute cosine gives the obliquity.
 * OrientationLetters and StoredSlicePlane only read the resulting AnatomicalAxes.
 */
#include "imagecore/anatomical_axes.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The six ways of giving the stored axes x, y, z three different body axes.
constexpr int kPermutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                     {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

}  // namespace

bool MatchAnatomicalAxes(const double m[3][3], AnatomicalAxes* out) {
  double unit[3][3];  // unit[i] = direction of stored axis i
  for (int i = 0; i < 3; ++i) {
    const double length = std::sqrt(m[0][i] * m[0][i] + m[1][i] * m[1][i] + m[2][i] * m[2][i]);
    if (!std::isfinite(length) || length == 0.0) return false;
    for (int b = 0; b < 3; ++b) unit[i][b] = m[b][i] / length;
  }
  // Parallel columns make no volume: the unit vectors' triple product is then 0.
  const double volume = unit[0][0] * (unit[1][1] * unit[2][2] - unit[1][2] * unit[2][1]) -
                        unit[0][1] * (unit[1][0] * unit[2][2] - unit[1][2] * unit[2][0]) +
                        unit[0][2] * (unit[1][0] * unit[2][1] - unit[1][1] * unit[2][0]);
  // The triple product of unit vectors is at most the sine of the angle between any two of them.
  // Columns within about 1e-6 radians of each other therefore fail.
  if (std::fabs(volume) < 1e-6) return false;

  int best = 0;
  double best_score = -1.0;
  for (int p = 0; p < 6; ++p) {
    double score = 0.0;
    for (int i = 0; i < 3; ++i) score += std::fabs(unit[i][kPermutations[p][i]]);
    // The strict comparison keeps the earlier permutation on a tie, for example when a column lies
    // at exactly 45 degrees between two body axes.
    if (score > best_score) {
      best_score = score;
      best = p;
    }
  }
  AnatomicalAxes axes;
  double smallest_cosine = 1.0;
  for (int i = 0; i < 3; ++i) {
    const int body = kPermutations[best][i];
    const double cosine = unit[i][body];
    axes.stored[i] = StoredAxisDirection{body, cosine > 0.0};
    smallest_cosine = std::fmin(smallest_cosine, std::fabs(cosine));
  }
  // fmin keeps rounding just above 1 out of acos. For example, a smallest cosine of 0.966 gives
  // about 15 degrees.
  axes.obliquity_degrees = std::acos(std::fmin(1.0, smallest_cosine)) * 180.0 / kPi;
  *out = axes;
  return true;
}

std::string OrientationLetters(const AnatomicalAxes& axes) {
  static const char kToward[3][2] = {{'L', 'R'}, {'P', 'A'}, {'I', 'S'}};
  std::string letters;
  for (const StoredAxisDirection& d : axes.stored)
    letters.push_back(kToward[d.body_axis][d.toward_positive ? 1 : 0]);
  return letters;
}

const char* StoredSlicePlane(const AnatomicalAxes& axes) {
  switch (axes.stored[2].body_axis) {
    case kBodyFootHead:
      return "axial";
    case kBodyBackFront:
      return "coronal";
    default:
      return "sagittal";
  }
}
