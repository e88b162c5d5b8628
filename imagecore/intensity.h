#pragma once
// Intensity range and linear stretch of images and volumes. None changes its input's voxels.
#include "imagecore/scene.h"

// The largest pixel (may be negative).
int MaximumValue(const Image* image);
// The largest voxel but never below 0; also stored into scene->max_value.
int MaximumValue3(Scene* scene);
// Counts of each value 0..max (negative voxels are skipped); new curve owned by the caller.
Curve* Histogram3(Scene* scene);
// The value of the n-th brightest voxel, n = voxel count * fraction (fraction clamped to 0..1).
int MaximumValue3_no_outlier(Scene* scene, double fraction);
// Maps [f1, f2] linearly onto [g1, g2] (below f1 -> g1, above f2 -> g2); new record.
Image* LinearStretch(const Image* image, int f1, int f2, int g1, int g2);
Scene* LinearStretch3(const Scene* scene, int f1, int f2, int g1, int g2);
// The rule both apply, on n values: in[i] mapped as above into out[i] (in and out may be the same).
void LinearStretchValues(const int* in, int* out, int n, int f1, int f2, int g1, int g2);
