#pragma once
// Where two raters put the plane, as one number each: its offset, the signed distance in
// millimetres from the volume's centre to where the plane crosses the line through that centre
// along the left-right axis. Their difference against their mean over a study is a Bland-Altman
// plot, summed up by its bias and limits of agreement.
#include <cstddef>
#include <vector>

#include "marking/open/volume_geometry.h"
#include "msp/plane_geometry.h"

// The offsets of the planes `a` and `b` (in millimetres of `volume`), both measured along the
// stored axis that `a`'s normal lies nearest to. False when `b` runs along that axis.
bool PlaneOffsets(const Plane& a, const Plane& b, const VolumeGeometry& volume, double* offset_a,
                  double* offset_b);

struct LimitsOfAgreement {
  size_t count = 0;
  double bias = 0;  // the mean difference
  double sd = 0;    // the differences' standard deviation (n - 1); 0 for fewer than two
  double lower = 0;  // bias - 1.96 sd
  double upper = 0;  // bias + 1.96 sd
};

// The figures of `differences`; all zero, with count 0, for none.
LimitsOfAgreement AgreementLimits(const std::vector<double>& differences);
