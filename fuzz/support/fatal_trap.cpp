/*
 * Runs one body with FatalExit's hook set to throw a private FatalEnd back here for a listed
 * status. Any other status, or a fatal end outside a guarded call, aborts. Leftover tracking wraps
 * the body: it is stopped on a normal return and released after a throw.
 */
#include "fuzz/support/fatal_trap.h"

#include <cstdio>
#include <cstdlib>

#include "fuzz/support/leftovers.h"
#include "imagecore/fatal_exit.h"

namespace {

struct FatalEnd {
  int status;
};

// Statuses the running body may end with; fixed before the body runs, so the hook needs no
// allocation to check them.
constexpr int kMaxDocumented = 8;
int g_documented[kMaxDocumented];
int g_documented_count = 0;
bool g_running = false;

[[noreturn]] void ThrowDocumentedEnd(int status) {
  if (!g_running) {
    std::fprintf(stderr, "fuzz harness: fatal end with status %d outside a guarded call\n", status);
    std::abort();
  }
  for (int i = 0; i < g_documented_count; ++i) {
    if (g_documented[i] == status) throw FatalEnd{status};
  }
  std::fprintf(stderr, "fuzz harness: fatal end with undocumented exit status %d\n", status);
  std::abort();
}

}  // namespace

bool RunUntilFatalEnd(const std::function<void()>& body, std::initializer_list<int> documented) {
  // A nested call or more than kMaxDocumented statuses aborts, because one fixed table and one
  // flag hold a single call's state.
  if (g_running || documented.size() > kMaxDocumented) std::abort();
  g_documented_count = 0;
  for (int status : documented) g_documented[g_documented_count++] = status;

  FatalExitHook previous = SetFatalExitHook(ThrowDocumentedEnd);
  g_running = true;
  StartTrackingLeftovers();
  bool completed = true;
  try {
    body();
    StopTrackingLeftovers();
  } catch (const FatalEnd&) {
    ReleaseLeftovers();
    completed = false;
  }
  g_running = false;
  SetFatalExitHook(previous);
  return completed;
}
