/*
 * Opens input paths without blocking: open with O_NONBLOCK, check the type of the descriptor
 * actually opened, then restore blocking reads and wrap it in a stdio stream. IsSameFile compares
 * device and inode numbers.
 */
#include "imagecore/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

InputOpen OpenInputFile(const char* path, std::FILE** stream) {
  *stream = nullptr;
  // Without O_NONBLOCK, opening a FIFO waits for a writer, possibly forever.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return InputOpen::kCannotOpen;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    close(fd);
    return InputOpen::kCannotOpen;
  }
  // The test uses the opened descriptor, not the path, so the type checked is that of the file
  // that will be read. Folders pass on purpose.
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    close(fd);
    return InputOpen::kSpecial;
  }
  const int flags = fcntl(fd, F_GETFL);
  // Restores blocking so later reads behave normally. If F_GETFL fails, the flag is left set.
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  *stream = fdopen(fd, "rb");
  if (*stream == nullptr) {
    close(fd);
    return InputOpen::kCannotOpen;
  }
  return InputOpen::kOpened;
}

bool IsSameFile(const char* a, const char* b) {
  struct stat first, second;
  if (stat(a, &first) != 0 || stat(b, &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
