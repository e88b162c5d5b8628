/*
 * Turns two raters' planes into one offset each along a shared axis, and turns a study's offset
 * differences into a bias and limits of agreement. The two functions are independent: a caller
 * subtracts the offsets PlaneOffsets gives and passes the differences to AgreementLimits.
 */
#include "msp/offset_agreement.h"

#include <cmath>

bool PlaneOffsets(const Plane& a, const Plane& b, const VolumeGeometry& volume, double* offset_a,
                  double* offset_b) {
  int axis = 0;
  for (int i = 1; i < 3; ++i) {
    if (std::fabs(a.normal[i]) > std::fabs(a.normal[axis])) axis = i;
  }
  if (std::fabs(b.normal[axis]) < 1e-9) return false;
  double centre[3];
  // The centre is in millimetres: an axis of 5 voxels 2 mm apart gives (5 - 1) * 0.5 * 2 = 4.
  for (int i = 0; i < 3; ++i) centre[i] = (volume.size[i] - 1) * 0.5 * volume.voxel_size[i];
  auto offset = [&](const Plane& p) {
    const double at_centre =
        p.normal[0] * centre[0] + p.normal[1] * centre[1] + p.normal[2] * centre[2];
    return (p.offset - at_centre) / p.normal[axis];
  };
  *offset_a = offset(a);
  *offset_b = offset(b);
  return true;
}

LimitsOfAgreement AgreementLimits(const std::vector<double>& differences) {
  LimitsOfAgreement limits;
  limits.count = differences.size();
  if (differences.empty()) return limits;
  double sum = 0;
  for (const double d : differences) sum += d;
  limits.bias = sum / differences.size();
  if (differences.size() > 1) {
    double squares = 0;
    for (const double d : differences) squares += (d - limits.bias) * (d - limits.bias);
    limits.sd = std::sqrt(squares / (differences.size() - 1));
  }
  limits.lower = limits.bias - 1.96 * limits.sd;
  limits.upper = limits.bias + 1.96 * limits.sd;
  return limits;
}
