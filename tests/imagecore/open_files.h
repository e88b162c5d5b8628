#pragma once
// The number of file descriptors this process holds, so that a test can tell that a reader closed
// everything it opened.
#include <dirent.h>

inline int OpenFileCount() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int count = 0;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}
