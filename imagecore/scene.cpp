#include "imagecore/scene.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "imagecore/error.h"

namespace {

constexpr const char kNoMemory[] = "Cannot allocate memory space";

size_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return SIZE_MAX;  // unknown: let calloc decide
  return static_cast<size_t>(pages) * static_cast<size_t>(page_size);
}

size_t& LimitStorage() {
  static size_t limit = PhysicalMemoryBytes();
  return limit;
}

// calloc with the module's refusal rules. n of 0 still yields a pointer that free() accepts.
void* CheckedZeroAlloc(int n, size_t element_size, const char* owner) {
  if (n < 0) Error(kNoMemory, owner);
  const size_t count = static_cast<size_t>(n);
  if (count > AllocationLimitBytes() / element_size) Error(kNoMemory, owner);
  void* p = std::calloc(count == 0 ? 1 : count, element_size);
  if (p == nullptr) Error(kNoMemory, owner);
  return p;
}

// The element count of a record, or an Error if a size is below 1 or the count leaves int.
int CheckedCount(int a, int b, int c, const char* owner) {
  if (a < 1 || b < 1 || c < 1) Error("Dimensions must be at least 1", owner);
  if (!ElementCountFits(a, b, c)) Error("Too many elements for a 32-bit count", owner);
  return a * b * c;
}

template <typename Record>
Record* AllocRecord(const char* owner) {
  void* p = std::calloc(1, sizeof(Record));
  if (p == nullptr) Error(kNoMemory, owner);
  return static_cast<Record*>(p);
}

}  // namespace

bool ElementCountFits(int a, int b, int c) {
  // Two factors below 2^31 fit 64 bits, three need not: the third is applied only to a product
  // already known to fit int.
  const int64_t plane = int64_t{a} * b;
  return plane <= INT32_MAX && plane * c <= INT32_MAX;
}

size_t AllocationLimitBytes() {
  return LimitStorage();
}

void SetAllocationLimitBytes(size_t bytes) {
  LimitStorage() = bytes;
}

unsigned char* AllocUCharArray(int n) {
  return static_cast<unsigned char*>(CheckedZeroAlloc(n, sizeof(unsigned char), "AllocUCharArray"));
}

unsigned short* AllocUShortArray(int n) {
  return static_cast<unsigned short*>(
      CheckedZeroAlloc(n, sizeof(unsigned short), "AllocUShortArray"));
}

int* AllocIntArray(int n) {
  return static_cast<int*>(CheckedZeroAlloc(n, sizeof(int), "AllocIntArray"));
}

double* AllocDoubleArray(int n) {
  return static_cast<double*>(CheckedZeroAlloc(n, sizeof(double), "AllocDoubleArray"));
}

Scene* CreateScene(int xsize, int ysize, int zsize) {
  const int n = CheckedCount(xsize, ysize, zsize, "CreateScene");
  Scene* scene = AllocRecord<Scene>("CreateScene");
  scene->data = AllocIntArray(n);
  scene->xsize = xsize;
  scene->ysize = ysize;
  scene->zsize = zsize;
  scene->dx = scene->dy = scene->dz = 1.0f;
  scene->row_offset = AllocIntArray(ysize);
  scene->slice_offset = AllocIntArray(zsize);
  scene->max_value = 0;
  for (int y = 1; y < ysize; ++y) scene->row_offset[y] = scene->row_offset[y - 1] + xsize;
  const int plane = xsize * ysize;
  for (int z = 1; z < zsize; ++z) scene->slice_offset[z] = scene->slice_offset[z - 1] + plane;
  return scene;
}

void DestroyScene(Scene*& scene) {
  if (scene == nullptr) return;
  std::free(scene->data);
  std::free(scene->row_offset);
  std::free(scene->slice_offset);
  std::free(scene);
  scene = nullptr;
}

Image* CreateImage(int ncols, int nrows) {
  const int n = CheckedCount(ncols, nrows, 1, "CreateImage");
  Image* image = AllocRecord<Image>("CreateImage");
  image->data = AllocIntArray(n);
  image->ncols = ncols;
  image->nrows = nrows;
  image->row_offset = AllocIntArray(nrows);
  for (int r = 1; r < nrows; ++r) image->row_offset[r] = image->row_offset[r - 1] + ncols;
  return image;
}

void DestroyImage(Image*& image) {
  if (image == nullptr) return;
  std::free(image->data);
  std::free(image->row_offset);
  std::free(image);
  image = nullptr;
}

Curve* CreateCurve(int n) {
  CheckedCount(n, 1, 1, "CreateCurve");
  Curve* curve = AllocRecord<Curve>("CreateCurve");
  curve->xval = AllocDoubleArray(n);
  curve->yval = AllocDoubleArray(n);
  curve->npoints = n;
  return curve;
}

void DestroyCurve(Curve*& curve) {
  if (curve == nullptr) return;
  std::free(curve->xval);
  std::free(curve->yval);
  std::free(curve);
  curve = nullptr;
}
