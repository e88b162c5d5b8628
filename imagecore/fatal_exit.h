#pragma once
// Ending the process on a fatal file or allocation failure. Every process-ending path of the image
// core and of the Analyze import ends here; the readers' returning forms never do.

// Flushes the standard streams and ends the process with `status`.
[[noreturn]] void FatalExit(int status);
