#pragma once
// Opening an input file for reading without ever blocking in open: a FIFO with no writer, a socket
// or a device is refused before anything is read from it.
#include <cstdio>

enum class InputOpen {
  kOpened,      // *stream is open for reading ("rb"); the caller closes it
  kCannotOpen,  // the system refused (missing, unreadable, ...); errno tells why
  kSpecial,     // a FIFO, socket or device: nothing is read from it
};

// Opens `path` for reading. Folders open as fopen opens them, so that their reads fail as before.
InputOpen OpenInputFile(const char* path, std::FILE** stream);

// True when both paths name one file (same device and inode), whatever links lead to it. False
// when either does not exist.
bool IsSameFile(const char* a, const char* b);
