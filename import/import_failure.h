#pragma once
// The Analyze import's failures: one "** ..." line and the status the converter exits with.
#include "imagecore/read_status.h"

// The failure with `status` and the printf-style message (one line, without its line break).
ReadStatus ImportFailed(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));
