#include "imagecore/two_halves.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace {

std::atomic<bool> g_one_core{false};
thread_local bool t_in_half = false;

}  // namespace

void UseOneCoreOnly(bool one) {
  g_one_core = one;
}

void SplitInTwo(int64_t count, int64_t min_count,
                const std::function<void(int half, int64_t begin, int64_t end)>& work) {
  const int64_t middle = count / 2;
  // A half split again would only queue more threads for the same two cores.
  if (count < min_count || g_one_core || t_in_half || std::thread::hardware_concurrency() == 1) {
    work(0, 0, middle);
    work(1, middle, count);
    return;
  }
  auto half = [&work](int which, int64_t begin, int64_t end) {
    t_in_half = true;
    work(which, begin, end);
    t_in_half = false;
  };
  std::thread first;
  try {
    first = std::thread(half, 0, int64_t(0), middle);
  } catch (const std::system_error&) {
    // No thread to be had (a process at its limit): the same work on this one.
    half(0, 0, middle);
  }
  half(1, middle, count);
  if (first.joinable()) first.join();
}
