/*
 * Keeps one running maximum of the byte sizes asked for through malloc, calloc, realloc, new and
 * new[]: each __wrap_ function notes its size and then passes the call unchanged to the matching
 * __real_ function that the linker's wrapping supplies. All five share the maximum, and nothing
 * ever lowers it.
 */
#include "request_probe.h"

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void* __real__Znwm(std::size_t size);
void* __real__Znam(std::size_t size);
}

namespace {

std::size_t g_largest = 0;

void Note(std::size_t size) {
  if (size > g_largest) g_largest = size;
}

}  // namespace

std::size_t LargestAllocationRequest() {
  return g_largest;
}

extern "C" {

void* __wrap_malloc(std::size_t size) {
  Note(size);
  return __real_malloc(size);
}

void* __wrap_calloc(std::size_t count, std::size_t size) {
  std::size_t total;
  // A count times size that overflows is noted as the largest size_t, so it reads as larger than
  // any cap.
  Note(__builtin_mul_overflow(count, size, &total) ? static_cast<std::size_t>(-1) : total);
  return __real_calloc(count, size);
}

void* __wrap_realloc(void* block, std::size_t size) {
  Note(size);
  return __real_realloc(block, size);
}

void* __wrap__Znwm(std::size_t size) {
  Note(size);
  return __real__Znwm(size);
}

void* __wrap__Znam(std::size_t size) {
  Note(size);
  return __real__Znam(size);
}

}  // extern "C"
