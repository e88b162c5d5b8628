/*
 * Every allocator shares one byte limit, held in a function-local static that starts as the
 * machine's physical memory and can be replaced by SetAllocationLimitBytes. Each Try allocator
 * goes through TryZeroAlloc, which checks the sign, the limit and calloc's result. Each
 * process-ending form wraps its Try form and hands a failure to ExitWithStatus, so both forms
 * print the same message. Scene and image creation check the element count with TryCount or
 * CheckedCount before allocating. They then fill the row and slice offset tables, so Voxel and
 * Pixel index without multiplying.
 */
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
  // Initialised once, on the first call of any allocator or limit accessor.
  // SetAllocationLimitBytes then overwrites it through the returned reference.
  static size_t limit = PhysicalMemoryBytes();
  return limit;
}

// calloc with the module's refusal rules. n of 0 still yields a pointer that free() accepts.
template <typename Element>
ReadStatus TryZeroAlloc(int n, const char* owner, Element** array) {
  *array = nullptr;
  if (n < 0) return ErrorStatus(kNoMemory, owner);
  const size_t count = static_cast<size_t>(n);
  // Dividing the limit, rather than multiplying count by the element size, keeps the test from
  // overflowing. Example: a limit of 1000 bytes and 4-byte ints lets 250 elements pass and refuses
  // 251.
  if (count > AllocationLimitBytes() / sizeof(Element)) return ErrorStatus(kNoMemory, owner);
  // calloc of zero bytes may return null, which would read as a failure, so one element is
  // requested instead.
  void* p = std::calloc(count == 0 ? 1 : count, sizeof(Element));
  if (p == nullptr) return ErrorStatus(kNoMemory, owner);
  *array = static_cast<Element*>(p);
  return ReadStatus::Ok();
}

// The process-ending form of a Try allocation.
template <typename Element>
Element* ZeroAllocOrExit(int n, const char* owner) {
  Element* array = nullptr;
  const ReadStatus status = TryZeroAlloc(n, owner, &array);
  if (!status.ok()) ExitWithStatus(status);
  return array;
}

// The element count of a record, or the failure when a size is below 1 or the count leaves int.
ReadStatus TryCount(int a, int b, int c, const char* owner, int* count) {
  if (a < 1 || b < 1 || c < 1) return ErrorStatus("Dimensions must be at least 1", owner);
  if (!ElementCountFits(a, b, c)) return ErrorStatus("Too many elements for a 32-bit count", owner);
  *count = a * b * c;
  return ReadStatus::Ok();
}

int CheckedCount(int a, int b, int c, const char* owner) {
  int count = 0;
  const ReadStatus status = TryCount(a, b, c, owner, &count);
  if (!status.ok()) ExitWithStatus(status);
  return count;
}

template <typename Record>
Record* AllocRecord(const char* owner) {
  void* p = std::calloc(1, sizeof(Record));
  // Records have no Try form: a failure here ends the process at once.
  if (p == nullptr) Error(kNoMemory, owner);
  return static_cast<Record*>(p);
}

}  // namespace

bool ElementCountFits(int a, int b, int c) {
  // Two factors below 2^31 fit 64 bits, three need not: the third is applied only to a product
  // already known to fit int.
  const int64_t plane = int64_t{a} * b;
  // Example: a = b = 50000 gives a plane of 2.5e9, which exceeds INT32_MAX and is refused before c
  // is applied. An accepted plane below 2^31, times c below 2^31, stays below 2^62.
  return plane <= INT32_MAX && plane * c <= INT32_MAX;
}

size_t AllocationLimitBytes() {
  return LimitStorage();
}

void SetAllocationLimitBytes(size_t bytes) {
  LimitStorage() = bytes;
}

ReadStatus TryAllocUCharArray(int n, unsigned char** array) {
  return TryZeroAlloc(n, "AllocUCharArray", array);
}

ReadStatus TryAllocUShortArray(int n, unsigned short** array) {
  return TryZeroAlloc(n, "AllocUShortArray", array);
}

ReadStatus TryAllocIntArray(int n, int** array) {
  return TryZeroAlloc(n, "AllocIntArray", array);
}

unsigned char* AllocUCharArray(int n) {
  return ZeroAllocOrExit<unsigned char>(n, "AllocUCharArray");
}

unsigned short* AllocUShortArray(int n) {
  return ZeroAllocOrExit<unsigned short>(n, "AllocUShortArray");
}

int* AllocIntArray(int n) {
  return ZeroAllocOrExit<int>(n, "AllocIntArray");
}

double* AllocDoubleArray(int n) {
  return ZeroAllocOrExit<double>(n, "AllocDoubleArray");
}

ReadStatus TryCreateScene(int xsize, int ysize, int zsize, Scene** created) {
  *created = nullptr;
  int n = 0;
  ReadStatus status = TryCount(xsize, ysize, zsize, "CreateScene", &n);
  if (!status.ok()) return status;
  Scene* scene = static_cast<Scene*>(std::calloc(1, sizeof(Scene)));
  if (scene == nullptr) return ErrorStatus(kNoMemory, "CreateScene");
  // The arrays are asked for in the order the process-ending form always used, so that both
  // forms name the same allocator when one is refused.
  status = TryAllocIntArray(n, &scene->data);
  // calloc leaves every entry zero, so row_offset[0] and slice_offset[0] need no assignment below.
  if (status.ok()) status = TryAllocIntArray(ysize, &scene->row_offset);
  if (status.ok()) status = TryAllocIntArray(zsize, &scene->slice_offset);
  if (!status.ok()) {
    // The scene record came from calloc, so any array not yet allocated is still null, and free
    // ignores null.
    DestroyScene(scene);
    return status;
  }
  scene->xsize = xsize;
  scene->ysize = ysize;
  scene->zsize = zsize;
  scene->dx = scene->dy = scene->dz = 1.0f;
  scene->max_value = 0;
  // Each entry adds one row. For xsize 4 this gives 0, 4, 8, ...
  for (int y = 1; y < ysize; ++y) scene->row_offset[y] = scene->row_offset[y - 1] + xsize;
  // Fits int because TryCount accepted xsize*ysize*zsize, and zsize is at least 1.
  const int plane = xsize * ysize;
  for (int z = 1; z < zsize; ++z) scene->slice_offset[z] = scene->slice_offset[z - 1] + plane;
  *created = scene;
  return ReadStatus::Ok();
}

Scene* CreateScene(int xsize, int ysize, int zsize) {
  Scene* scene = nullptr;
  const ReadStatus status = TryCreateScene(xsize, ysize, zsize, &scene);
  if (!status.ok()) ExitWithStatus(status);
  return scene;
}

void DestroyScene(Scene*& scene) {
  if (scene == nullptr) return;
  std::free(scene->data);
  std::free(scene->row_offset);
  std::free(scene->slice_offset);
  std::free(scene);
  // Clearing the caller's pointer makes a repeated Destroy call a no-op.
  scene = nullptr;
}

Image* CreateImage(int ncols, int nrows) {
  // Checked with a third size of 1, so ncols*nrows fits int and both sizes are at least 1.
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
  // Only the check is wanted: with sizes 1 and 1, its sole refusal is n below 1.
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
