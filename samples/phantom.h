#pragma once
// Synthetic head phantoms for trying the tool and for end-to-end tests: an ellipsoidal head with a
// bright scalp, textured brain and a dark gap along a known, slightly oblique midline plane, across
// which the head is the mirror image of itself (in millimetres).

#include "imagecore/scene.h"

// The midline plane a*x + b*y + c*z = d in the voxel coordinates of the volume as the tool reads
// it (the point file's coordinates), with (a, b, c) a unit normal.
struct MidlinePlane {
  double a, b, c, d;
};

struct Phantom {
  Scene* scene;  // owned by the caller, 16-bit range values
  MidlinePlane plane;
};

// A sagittally acquired phantom: x anterior-posterior, y superior-inferior, z left-right, so the
// midline is a plane of nearly constant z.
Phantom MakeSagittalPhantom(int xsize, int ysize, int zsize, unsigned seed);

// An axially acquired phantom: x left-right, y anterior-posterior, z superior-inferior, so the
// midline is a plane of nearly constant x.
Phantom MakeAxialPhantom(int xsize, int ysize, int zsize, unsigned seed);

// The same with voxels of voxel_mm (x, y, z), which the scene takes as its voxel sizes; the forms
// above make 1 mm cubes. The plane is given in voxels all the same.
Phantom MakeSagittalPhantom(int xsize, int ysize, int zsize, unsigned seed,
                            const float voxel_mm[3]);
Phantom MakeAxialPhantom(int xsize, int ysize, int zsize, unsigned seed, const float voxel_mm[3]);
