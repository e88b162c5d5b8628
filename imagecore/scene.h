#pragma once
#include <cstddef>

#include "imagecore/read_status.h"

// Scene (3-D volume), Image (2-D picture) and Curve records, their create/destroy pairs and the
// zero-filling array allocators. The plain forms end the process on failure (see error.h) and
// never return null; the Try forms that the readers build on return the same failure instead.

struct Scene {
  int* data;          // xsize*ysize*zsize voxels, x fastest, then y, then z
  int xsize;          // columns (x)
  int ysize;          // rows (y)
  int zsize;          // slices (z)
  float dx, dy, dz;   // voxel sizes, carried to and from files only
  int* row_offset;    // ysize entries: y*xsize
  int* slice_offset;  // zsize entries: z*xsize*ysize
  int max_value;      // last result of MaximumValue3; 0 until then
};

struct Image {
  int* data;  // ncols*nrows pixels, column fastest
  int ncols;
  int nrows;
  int* row_offset;  // nrows entries: r*ncols
};

struct Curve {
  double* xval;
  double* yval;
  int npoints;
};

// Voxel (x, y, z) and pixel (c, r) accessors, through the offset tables.
inline int& Voxel(Scene* s, int x, int y, int z) {
  return s->data[x + s->row_offset[y] + s->slice_offset[z]];
}
inline int& Pixel(Image* img, int c, int r) {
  return img->data[c + img->row_offset[r]];
}

// True when sizes a, b, c (each at least 1) give an element count that fits a 32-bit signed
// integer; computed without overflow even for sizes near the int limit.
bool ElementCountFits(int a, int b, int c);

// Returns a new zero-filled scene owned by the caller (voxel sizes 1.0, max_value 0).
// A dimension below 1, or a voxel count beyond 32-bit signed, ends the process.
Scene* CreateScene(int xsize, int ysize, int zsize);
// The same, returning its failure: on success *scene is the new scene, on failure it is null,
// nothing is left allocated and the status carries the message CreateScene would print (status
// -1; "Error:Cannot allocate memory space in AllocIntArray" for voxels beyond the limit).
ReadStatus TryCreateScene(int xsize, int ysize, int zsize, Scene** scene);
// Releases the scene and sets the caller's pointer to null; null is left alone.
void DestroyScene(Scene*& scene);

// Returns a new zero-filled image owned by the caller; same rules as CreateScene.
Image* CreateImage(int ncols, int nrows);
void DestroyImage(Image*& image);

// Returns a new curve of n points, all zero, owned by the caller.
Curve* CreateCurve(int n);
void DestroyCurve(Curve*& curve);

// Zero-filled arrays of n elements, released with free(); n of 0 gives a pointer free() accepts.
// A negative n, a request beyond the allocation limit (see AllocationLimitBytes) or a failed
// allocation ends the process with "Cannot allocate memory space" and the function's own name.
unsigned char* AllocUCharArray(int n);
unsigned short* AllocUShortArray(int n);
int* AllocIntArray(int n);
double* AllocDoubleArray(int n);
// The same checks, returning the failure (status -1, the message the plain form prints) with
// *array null instead of ending the process.
ReadStatus TryAllocUCharArray(int n, unsigned char** array);
ReadStatus TryAllocUShortArray(int n, unsigned short** array);
ReadStatus TryAllocIntArray(int n, int** array);

// The largest array, in bytes, that the allocators above will attempt. Defaults to the machine's
// physical memory, so that a size read from a hostile file ends the process instead of swapping.
size_t AllocationLimitBytes();
// Replaces the limit (tests lower it to reach the refusal without a huge request).
void SetAllocationLimitBytes(size_t bytes);
