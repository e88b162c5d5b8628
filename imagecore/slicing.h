#pragma once
// Slices, bilinear zoom and quarter-turn reorientation. Each returns a new record owned by the
// caller and leaves its input unchanged.
#include "imagecore/scene.h"

// Plane z: xsize x ysize image, pixel (c, r) = voxel (c, r, z). z outside the volume ends the
// process.
Image* GetSlice(const Scene* scene, int z);
// Plane y: zsize x xsize image, pixel (c, r) = voxel (r, y, c). y outside the volume ends the
// process.
Image* GetYSlice(const Scene* scene, int y);
// Bilinear zoom by sx, sy (0 means 1).
Image* Scale(const Image* image, float sx, float sy);
// 1 if (x, y) lies inside the image, else 0.
int ValidPixel(const Image* image, int x, int y);
// Quarter turn about an axis: code 1, 2, 3 (x, y, z) or its inverse -1, -2, -3; null otherwise.
Scene* RotateAxis(const Scene* scene, int code);
// Re-slices an axial volume into sagittal order: RotateAxis 2 then -3, without holding the
// intermediate volume.
Scene* AxialToSagittal(const Scene* scene);
