#pragma once
// Records the largest allocation that the code under test asks for, so that a test can tell a
// refusal by the allocation cap from a refusal by the system. The test links with -Wl,--wrap for
// malloc, calloc, realloc, operator new and new[] (see CMakeLists.txt).
#include <cstddef>

// The largest request in bytes since the program started (calloc counts count * size).
std::size_t LargestAllocationRequest();
