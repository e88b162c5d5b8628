#include "marking/files/safe_file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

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

FileIdentity IdentityOf(const struct stat& info) {
  FileIdentity id;
  id.exists = true;
  id.regular = S_ISREG(info.st_mode);
  id.device = info.st_dev;
  id.inode = info.st_ino;
  id.size = info.st_size;
  id.modified = info.st_mtim;
  id.changed = info.st_ctim;
  return id;
}

FileIdentity IdentifyAt(int folder_fd, const std::string& name) {
  struct stat info;
  if (fstatat(folder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return FileIdentity();
  return IdentityOf(info);
}

// The start of every temporary name made for the file called `name`: ours by its prefix, tied
// to `name` by a hash of it (FNV-1a), and short enough for any legal `name`.
std::string TemporaryStem(const std::string& name) {
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : name) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, hash);
  return std::string(".dorvane-save-") + hex + "-";
}
constexpr size_t kRandomChars = 6;

std::string RandomSuffix() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 generator(std::random_device{}());
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  std::string suffix;
  for (size_t i = 0; i < kRandomChars; ++i) suffix += kChars[pick(generator)];
  return suffix;
}

// Removes the files an interrupted save of the same file left. A save in progress holds a lock on
// its temporary file, so one of another running copy is never taken away.
void RemoveLeftovers(int folder_fd, const std::string& stem) {
  const int list_fd = dup(folder_fd);
  if (list_fd < 0) return;
  DIR* dir = fdopendir(list_fd);
  if (dir == nullptr) {
    close(list_fd);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != stem.size() + kRandomChars || name.compare(0, stem.size(), stem) != 0) {
      continue;
    }
    const int fd = openat(folder_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlinkat(folder_fd, name.c_str(), 0);
    close(fd);
  }
  closedir(dir);
}

// A new file under a fresh temporary name; -1 with errno set on failure.
int CreateNamedTemporary(int folder_fd, const std::string& stem, mode_t mode, std::string* name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = stem + RandomSuffix();
    const int fd = openat(folder_fd, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Gives the unnamed file open at `fd` a fresh temporary name; false with errno set on failure
// (no /proc, or a file system that refuses).
bool NameUnnamed(int fd, int folder_fd, const std::string& stem, std::string* name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = stem + RandomSuffix();
    if (linkat(AT_FDCWD, self.c_str(), folder_fd, name->c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

class ScopedFd {
 public:
  explicit ScopedFd(int fd = -1) : fd_(fd) {}
  ~ScopedFd() { Reset(); }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The folder and the last component of `path`.
void SplitPath(const std::string& path, std::string* folder, std::string* name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *name = path;
  } else {
    *folder = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

// A new, empty file in the folder, locked against the clean-up of other copies; unnamed when
// `named` comes back empty. -1 with errno set on failure.
int CreateTemporary(int folder_fd, const std::string& stem, bool allow_unnamed,
                    std::string* named) {
  const mode_t mode = 0666 & ~CurrentUmask();
  named->clear();
  ScopedFd fd(allow_unnamed ? openat(folder_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode) : -1);
  if (fd.get() < 0) fd.Reset(CreateNamedTemporary(folder_fd, stem, mode, named));
  if (fd.get() < 0) return -1;
  if (flock(fd.get(), LOCK_EX) != 0 || fchmod(fd.get(), mode) != 0) {
    const int err = errno;
    if (!named->empty()) unlinkat(folder_fd, named->c_str(), 0);
    errno = err;
    return -1;
  }
  return fd.Release();
}

// Copies the whole of `from` into `to` (an unnamed file's content into a named one, where the
// unnamed one cannot be given a name); false with errno set.
bool CopyContent(int from, int to) {
  char buffer[1 << 16];
  off_t offset = 0;
  for (;;) {
    const ssize_t got = pread(from, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(to, buffer, static_cast<size_t>(got))) return false;
    offset += got;
  }
}

}  // namespace

bool operator==(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists != b.exists) return false;
  if (!a.exists) return true;
  return a.regular == b.regular && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
         a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
}

FileIdentity IdentifyFile(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return FileIdentity();
  return IdentityOf(info);
}

FileReplacement::~FileReplacement() {
  Drop();
}

void FileReplacement::Drop() {
  if (!temporary_.empty()) unlinkat(folder_fd_, temporary_.c_str(), 0);
  temporary_.clear();
  if (fd_ >= 0) close(fd_);
  if (folder_fd_ >= 0) close(folder_fd_);
  fd_ = folder_fd_ = -1;
}

bool FileReplacement::Begin(const std::string& path, const ReplaceOptions& options,
                            std::string* error) {
  Drop();
  path_ = path;
  options_ = options;
  std::string folder;
  SplitPath(path, &folder, &name_);
  // Every step works on names within the folder, so a path near the system's limit is no
  // longer for the temporary file than for the file itself.
  folder_fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) {
    *error = Failure(path, errno);
    return false;
  }
  stem_ = TemporaryStem(name_);
  RemoveLeftovers(folder_fd_, stem_);
  fd_ = CreateTemporary(folder_fd_, stem_, !options.named_temporary_only, &temporary_);
  if (fd_ < 0) {
    *error = Failure(path, errno);
    Drop();
    return false;
  }
  return true;
}

WriteOutcome FileReplacement::Commit(FileIdentity* written, std::string* error) {
  auto fail = [&](int err) {
    *error = Failure(path_, err);
    Drop();
    return WriteOutcome::kFailed;
  };
  if (fd_ < 0) return fail(EBADF);
  if (fsync(fd_) != 0) return fail(errno);
  const FileIdentity now = IdentifyAt(folder_fd_, name_);
  if (options_.expected != nullptr && now.regular && now != *options_.expected) {
    Drop();
    return WriteOutcome::kChangedElsewhere;
  }
  bool in_place = false;
  if (temporary_.empty()) {
    // Where nothing stands yet, the unnamed file gets its final name at once, so that no
    // moment exists at which a temporary name could be left behind.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (!now.exists &&
        linkat(AT_FDCWD, self.c_str(), folder_fd_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      in_place = true;
    } else if (!NameUnnamed(fd_, folder_fd_, stem_, &temporary_)) {
      // Without a way to name an unnamed file, its content goes into a named one.
      ScopedFd named(CreateTemporary(folder_fd_, stem_, false, &temporary_));
      if (named.get() < 0 || !CopyContent(fd_, named.get()) || fsync(named.get()) != 0) {
        return fail(errno);
      }
      close(fd_);
      fd_ = named.Release();
    }
  }
  if (!in_place && renameat(folder_fd_, temporary_.c_str(), folder_fd_, name_.c_str()) != 0) {
    return fail(errno);
  }
  temporary_.clear();
  struct stat info;
  if (written != nullptr) *written = fstat(fd_, &info) == 0 ? IdentityOf(info) : FileIdentity();
  // Makes the new name itself durable; a folder that cannot be synced (some file systems refuse)
  // does not undo a file that is already in place, so this is best effort.
  fsync(folder_fd_);
  Drop();
  return WriteOutcome::kWritten;
}

WriteOutcome WriteFileReplacing(const std::string& path, const std::string& content,
                                const ReplaceOptions& options, FileIdentity* written,
                                std::string* error) {
  FileReplacement replacement;
  if (!replacement.Begin(path, options, error)) return WriteOutcome::kFailed;
  if (!WriteAll(replacement.fd(), content.data(), content.size())) {
    *error = Failure(path, errno);
    return WriteOutcome::kFailed;
  }
  return replacement.Commit(written, error);
}

bool WriteFileReplacing(const std::string& path, const std::string& content, std::string* error) {
  return WriteFileReplacing(path, content, ReplaceOptions(), nullptr, error) ==
         WriteOutcome::kWritten;
}

void RemoveInterruptedSaves(const std::string& path) {
  std::string folder, name;
  SplitPath(path, &folder, &name);
  const ScopedFd folder_fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder_fd.get() >= 0) RemoveLeftovers(folder_fd.get(), TemporaryStem(name));
}
