#pragma once
// Cubic B-spline interpolation of a volume: the values turned into spline coefficients by the
// exact recursive prefilter (mirror boundaries), then the spline evaluated wherever a voxel of the
// output grid falls in the input. The interpolated spline passes through every original value, so
// a volume moved by nothing comes back unchanged, and it keeps edges sharper than a trilinear
// mix. Both steps share the work among `threads` threads.
#include "marking/align/plane_alignment.h"

// Turns `values` (size[0] * size[1] * size[2], x fastest) into cubic B-spline coefficients, in
// place.
void CubicBSplineCoefficients(float* values, const int size[3], int threads);

// What the resampling writes where the map leaves the input, and the range it keeps values in
// (the spline overshoots beside edges; a non-negative image must gain no values below zero).
struct ResampleLimits {
  float outside = 0;
  float low = -3.4e38f;
  float high = 3.4e38f;
};

// out[v] = the spline of `coefficients` (size[0] * size[1] * size[2], as CubicBSplineCoefficients
// left them) at input voxel `map`(v), for every voxel v of an output grid of the same size, kept
// within `limits`; `limits.outside` where map(v) lies beyond half a voxel outside the input.
// `out` has room for the grid and does not overlap `coefficients`.
void ResampleCubicBSpline(const float* coefficients, const int size[3], const Affine3& map,
                          const ResampleLimits& limits, float* out, int threads);
