#include "fuzz/support/leftovers.h"

#include <cstdio>
#include <cstdlib>
#include <new>

// The linker routes the libraries' calls to these functions here (--wrap=NAME sends NAME to
// __wrap_NAME, and __real_NAME reaches the original).
extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void __real_free(void* block);
std::FILE* __real_fopen(const char* path, const char* mode);
int __real_fclose(std::FILE* stream);
void* __real__Znwm(std::size_t size);
void* __real__Znam(std::size_t size);
void __real__ZdlPv(void* block);
void __real__ZdaPv(void* block);
void __real__ZdlPvm(void* block, std::size_t size);
void __real__ZdaPvm(void* block, std::size_t size);
}

namespace {

enum class Kind { kMalloc, kNew, kNewArray, kStream };

struct Entry {
  void* resource;
  Kind kind;
};

// Fixed storage: the tracker runs inside the allocation functions, so it must not allocate. The
// code under test holds a handful of blocks at a time; running out is a harness limit, reported.
constexpr int kCapacity = 4096;
Entry g_entries[kCapacity];
int g_count = 0;
bool g_tracking = false;

void Remember(void* resource, Kind kind) {
  if (!g_tracking || resource == nullptr) return;
  if (g_count == kCapacity) {
    std::fputs("fuzz harness: too many live allocations to track\n", stderr);
    std::abort();
  }
  g_entries[g_count++] = Entry{resource, kind};
}

void Forget(void* resource) {
  if (resource == nullptr) return;
  for (int i = g_count - 1; i >= 0; --i) {
    if (g_entries[i].resource == resource) {
      g_entries[i] = g_entries[--g_count];
      return;
    }
  }
}

}  // namespace

void StartTrackingLeftovers() {
  g_count = 0;
  g_tracking = true;
}

void StopTrackingLeftovers() {
  g_tracking = false;
  g_count = 0;
}

void ReleaseLeftovers() {
  g_tracking = false;
  // Streams first: closing one releases its buffer, which the C library allocated, not the code.
  for (int i = 0; i < g_count; ++i) {
    if (g_entries[i].kind == Kind::kStream)
      __real_fclose(static_cast<std::FILE*>(g_entries[i].resource));
  }
  for (int i = 0; i < g_count; ++i) {
    void* block = g_entries[i].resource;
    switch (g_entries[i].kind) {
      case Kind::kMalloc:
        __real_free(block);
        break;
      case Kind::kNew:
        __real__ZdlPv(block);
        break;
      case Kind::kNewArray:
        __real__ZdaPv(block);
        break;
      case Kind::kStream:
        break;
    }
  }
  g_count = 0;
}

extern "C" {

void* __wrap_malloc(std::size_t size) {
  void* block = __real_malloc(size);
  Remember(block, Kind::kMalloc);
  return block;
}

void* __wrap_calloc(std::size_t count, std::size_t size) {
  void* block = __real_calloc(count, size);
  Remember(block, Kind::kMalloc);
  return block;
}

void* __wrap_realloc(void* block, std::size_t size) {
  void* moved = __real_realloc(block, size);
  // A failed realloc keeps the old block.
  if (moved != nullptr || size == 0) {
    Forget(block);
    Remember(moved, Kind::kMalloc);
  }
  return moved;
}

void __wrap_free(void* block) {
  Forget(block);
  __real_free(block);
}

std::FILE* __wrap_fopen(const char* path, const char* mode) {
  std::FILE* stream = __real_fopen(path, mode);
  Remember(stream, Kind::kStream);
  return stream;
}

int __wrap_fclose(std::FILE* stream) {
  Forget(stream);
  return __real_fclose(stream);
}

void* __wrap__Znwm(std::size_t size) {
  void* block = __real__Znwm(size);
  Remember(block, Kind::kNew);
  return block;
}

void* __wrap__Znam(std::size_t size) {
  void* block = __real__Znam(size);
  Remember(block, Kind::kNewArray);
  return block;
}

void __wrap__ZdlPv(void* block) {
  Forget(block);
  __real__ZdlPv(block);
}

void __wrap__ZdaPv(void* block) {
  Forget(block);
  __real__ZdaPv(block);
}

void __wrap__ZdlPvm(void* block, std::size_t size) {
  Forget(block);
  __real__ZdlPvm(block, size);
}

void __wrap__ZdaPvm(void* block, std::size_t size) {
  Forget(block);
  __real__ZdaPvm(block, size);
}

}  // extern "C"
