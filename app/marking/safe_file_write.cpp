#include "app/marking/safe_file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::string Failure(const std::string& path, int err) {
  return "Cannot write " + path + ": " + std::strerror(err);
}

mode_t CurrentUmask() {
  // umask can only be read by setting it; the marking workflow runs on one thread, so putting it
  // straight back is safe.
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes the rename itself durable; a folder that cannot be synced (some file systems refuse) does
// not undo a file that is already in place, so this is best effort.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool WriteFileReplacing(const std::string& path, const std::string& content, std::string* error) {
  std::string pattern = path + ".XXXXXX";
  std::vector<char> temp_name(pattern.begin(), pattern.end());
  temp_name.push_back('\0');
  const int fd = mkostemp(temp_name.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = Failure(path, errno);
    return false;
  }
  int err = 0;
  if (fchmod(fd, 0666 & ~CurrentUmask()) != 0 || !WriteAll(fd, content.data(), content.size()) ||
      fsync(fd) != 0) {
    err = errno;
  }
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp_name.data(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temp_name.data());
    *error = Failure(path, err);
    return false;
  }
  SyncFolder(FolderOf(path));
  return true;
}
