#pragma once
// Memory blocks and streams that the code under test leaves behind when it ends through
// FatalExit. A fatal end releases nothing by design; a harness that survives it must release those
// resources itself, or every such input would leak and the fuzzer's memory would only grow.
//
// Tracking sees only what the linked libraries allocate or open directly (malloc, calloc, realloc,
// operator new, fopen): the harness links with -Wl,--wrap for those functions (see harness.cmake),
// so allocations made inside the C and C++ runtimes are never touched.

// Starts recording: from now on, blocks and streams obtained directly by the code under test are
// remembered until released. Forgets anything recorded before.
void StartTrackingLeftovers();

// Stops recording and forgets what is still recorded; what the code returned stays the caller's.
void StopTrackingLeftovers();

// Stops recording, closes every stream still open and releases every block still allocated since
// StartTrackingLeftovers, each with the function that matches its allocation.
void ReleaseLeftovers();
