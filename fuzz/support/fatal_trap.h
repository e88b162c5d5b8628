#pragma once
// Turns a documented fatal end of the code under test into the normal end of one fuzz input.
//
// The readers end the process through FatalExit on every broken file, by design. A harness that
// runs thousands of inputs in one process installs a hook that throws back to it instead, checks
// that the exit status is one the failing module documents, and releases what the fatal end left
// behind (see leftovers.h). The program itself never installs such a hook.
#include <functional>
#include <initializer_list>

// Runs `body`. Returns true when it returned normally, false when it ended through FatalExit with
// one of the `documented` statuses; any other status, or a second fatal end while the first is
// being handled, aborts the process so that the fuzzer reports it. Streams and memory that `body`
// left behind on a fatal end are released.
bool RunUntilFatalEnd(const std::function<void()>& body, std::initializer_list<int> documented);
