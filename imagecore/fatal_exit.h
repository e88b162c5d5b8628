#pragma once
// Ending the process on a fatal file or allocation failure.
//
// Every fatal path of the image core and of the Analyze import ends through FatalExit, so that a
// harness that must survive those ends (a fuzz target, say) can replace the final exit with its
// own hook. The program itself never installs a hook: it simply exits with the given status.

using FatalExitHook = void (*)(int status);

// Installs a hook that FatalExit calls instead of exit(); null restores exit(). The hook must not
// return (it throws or jumps away). Returns the previous hook.
FatalExitHook SetFatalExitHook(FatalExitHook hook);

// Flushes the standard streams and ends the process with `status` (or hands it to the hook).
[[noreturn]] void FatalExit(int status);
