#pragma once
// Work shared between the machine's two cores. Each half writes only its own outputs, so the
// results are the same, to the bit, as on one core.
#include <cstdint>
#include <functional>

// Calls work(0, 0, middle) on a second thread and work(1, middle, count) on this one, middle about
// count / 2, and returns when both have returned. Runs both halves on this thread, one after the
// other, when count is below `min_count`, when called from within a half, when the machine has
// one core, when one core was asked for, or when no thread can be started.
void SplitInTwo(int64_t count, int64_t min_count,
                const std::function<void(int half, int64_t begin, int64_t end)>& work);

// Keeps every later SplitInTwo on the calling thread (true) or lets it use two cores again
// (false): the baseline of a benchmark, and the check that both ways agree.
void UseOneCoreOnly(bool one);
