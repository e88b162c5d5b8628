#include "import/child_call.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kProgress = 'P';
constexpr char kReply = 'R';
constexpr char kBulk = 'B';
constexpr char kSharedBulk = 'S';

bool WriteAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// The address space this process has mapped now, from /proc (0 when unknown).
size_t MappedBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  unsigned long pages = 0;
  const bool read = std::fscanf(f, "%lu", &pages) == 1;
  std::fclose(f);
  return read ? pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// In the helper: a fault ends it plainly, without a core file in the user's folder, and it may map
// no more than its budget beyond what it has mapped now.
void LimitHelper(size_t memory_budget) {
  rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  const size_t mapped = MappedBytes();
  if (mapped != 0) {
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = mapped + memory_budget;
    setrlimit(RLIMIT_AS, &limit);
  }
}

// The file descriptor on which the helper finds its end of the pipe, and the one of the shared
// memory file in which it leaves bulk bytes for the caller (absent when none could be made).
constexpr int kLinkFd = 3;
constexpr int kSharedFd = 4;

bool PwriteAll(int fd, const void* data, size_t n, off_t at) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = pwrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    at += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool PreadAll(int fd, void* data, size_t n, off_t at) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = pread(fd, p, n, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    at += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

void ChildLink::Progress(int64_t done, int64_t total) {
  char message[1 + 2 * sizeof(int64_t)];
  message[0] = kProgress;
  std::memcpy(message + 1, &done, sizeof done);
  std::memcpy(message + 1 + sizeof done, &total, sizeof total);
  WriteAll(pipe_, message, sizeof message);
}

bool ChildLink::SendBulk(const std::string& about, const void* data, size_t n) {
  const uint64_t about_size = about.size(), size = n;
  // In the shared file the bytes are copied once and the caller reads them when it likes; each
  // send goes after the last, so that the caller may still be reading an earlier one.
  // Only a memory file answers for its seals: a descriptor 4 of any other kind is left alone.
  const bool shared = fcntl(kSharedFd, F_GET_SEALS) != -1 &&
                      PwriteAll(kSharedFd, data, n, static_cast<off_t>(shared_end_));
  const uint64_t at = shared_end_;
  if (shared) shared_end_ += n;
  return WriteAll(pipe_, shared ? &kSharedBulk : &kBulk, 1) &&
         WriteAll(pipe_, &about_size, sizeof about_size) &&
         WriteAll(pipe_, about.data(), about.size()) && WriteAll(pipe_, &size, sizeof size) &&
         (shared ? WriteAll(pipe_, &at, sizeof at) : WriteAll(pipe_, data, n));
}

namespace {

// The length of a message's text, read and bounded.
bool ReadSize(int fd, uint64_t* size) {
  return ReadAll(fd, size, sizeof *size) && *size <= (uint64_t{1} << 40);
}

bool ReadText(int fd, std::string* text) {
  uint64_t size = 0;
  if (!ReadSize(fd, &size) || size > (uint64_t{1} << 32)) return false;
  text->assign(size, '\0');
  return ReadAll(fd, text->data(), size);
}

// Bulk bytes into the receiver's room, or read and let go when it has none.
bool ReadBulk(int fd, const BulkReceiver& bulk) {
  std::string about;
  uint64_t size = 0;
  if (!ReadText(fd, &about) || !ReadSize(fd, &size)) return false;
  unsigned char* room = bulk ? bulk(about, size) : nullptr;
  if (room != nullptr) return ReadAll(fd, room, size);
  char drop[1 << 16];
  while (size > 0) {
    const size_t n = size < sizeof drop ? size : sizeof drop;
    if (!ReadAll(fd, drop, n)) return false;
    size -= n;
  }
  return true;
}

// Bulk bytes the helper left in the shared file `shared`, read into the receiver's room; their
// pages are given back either way.
bool ReadSharedBulk(int fd, int shared, const BulkReceiver& bulk) {
  std::string about;
  uint64_t size = 0, at = 0;
  if (!ReadText(fd, &about) || !ReadSize(fd, &size) || !ReadAll(fd, &at, sizeof at)) return false;
  struct stat file;
  if (shared < 0 || fstat(shared, &file) != 0 || at > static_cast<uint64_t>(file.st_size) ||
      size > static_cast<uint64_t>(file.st_size) - at)
    return false;
  unsigned char* room = bulk ? bulk(about, size) : nullptr;
  const bool read = room == nullptr || PreadAll(shared, room, size, static_cast<off_t>(at));
  if (size > 0)
    fallocate(shared, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(at),
              static_cast<off_t>(size));
  return read;
}

}  // namespace

bool CallProgram(const std::vector<std::string>& argv,
                 const std::function<void(int64_t, int64_t)>& progress, std::string* reply,
                 const BulkReceiver& bulk) {
  if (argv.empty()) return false;
  // Everything the child needs is made before the fork: between fork and exec it may only make
  // calls that take no lock.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  // A large pipe moves progress and bulk bytes without a shared file in fewer turns.
  fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
  // Bulk bytes go through a shared memory file; without one, through the pipe.
  const int shared = memfd_create("dorvane-bulk", MFD_CLOEXEC);
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    if (shared >= 0) close(shared);
    return false;
  }
  if (child == 0) {
    // The write end becomes descriptor 3 and the shared file 4, both open across exec; every
    // other descriptor closes there. Copies above both first, so that neither lands on the other.
    const int link = fcntl(fds[1], F_DUPFD_CLOEXEC, kSharedFd + 1);
    const int bulk = shared < 0 ? -1 : fcntl(shared, F_DUPFD_CLOEXEC, kSharedFd + 1);
    if (link < 0 || dup2(link, kLinkFd) != kLinkFd) _exit(127);
    if (bulk < 0) {
      close(kSharedFd);
    } else if (dup2(bulk, kSharedFd) != kSharedFd) {
      _exit(127);
    }
    // Signals the caller ignores or blocks (a toolkit may) would stay so across exec: the helper
    // starts with the defaults, so that a fault ends it plainly.
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGPIPE}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  bool replied = false;
  char tag = 0;
  while (!replied && ReadAll(fds[0], &tag, 1)) {
    if (tag == kProgress) {
      int64_t counts[2];
      if (!ReadAll(fds[0], counts, sizeof counts)) break;
      if (progress) progress(counts[0], counts[1]);
    } else if (tag == kBulk) {
      if (!ReadBulk(fds[0], bulk)) break;
    } else if (tag == kSharedBulk) {
      if (!ReadSharedBulk(fds[0], shared, bulk)) break;
    } else if (tag == kReply) {
      if (!ReadText(fds[0], reply)) break;
      replied = true;
    } else {
      break;
    }
  }
  close(fds[0]);
  if (shared >= 0) close(shared);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return replied && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int AnswerCaller(size_t memory_budget, const std::function<std::string(ChildLink&)>& work) {
  LimitHelper(memory_budget);
  ChildLink link(kLinkFd);
  std::string result;
  try {
    result = work(link);
  } catch (...) {
    return 1;
  }
  const uint64_t size = result.size();
  const bool sent = WriteAll(kLinkFd, &kReply, 1) && WriteAll(kLinkFd, &size, sizeof size) &&
                    WriteAll(kLinkFd, result.data(), result.size());
  return sent ? 0 : 1;
}

bool ParseByteCount(const char* text, size_t* bytes) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || value > SIZE_MAX) return false;
  *bytes = static_cast<size_t>(value);
  return true;
}

ReplyWriter& ReplyWriter::Text(const std::string& text) {
  Plain(text.size());
  bytes_.append(text);
  return *this;
}

ReplyReader& ReplyReader::Text(std::string* text) {
  size_t n = 0;
  Plain(&n);
  if (!Has(n)) {
    at_ = bytes_.size() + 1;
    return *this;
  }
  *text = bytes_.substr(at_, n);
  at_ += n;
  return *this;
}
