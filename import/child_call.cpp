#include "import/child_call.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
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

// The file descriptor on which the helper finds its end of the pipe.
constexpr int kLinkFd = 3;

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
  return WriteAll(pipe_, &kBulk, 1) && WriteAll(pipe_, &about_size, sizeof about_size) &&
         WriteAll(pipe_, about.data(), about.size()) && WriteAll(pipe_, &size, sizeof size) &&
         WriteAll(pipe_, data, n);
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
  // A large pipe moves bulk bytes in fewer turns.
  fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (child == 0) {
    // The write end becomes descriptor 3 and stays open across exec; every other descriptor of
    // the pipe closes there.
    if (fds[1] == kLinkFd) {
      fcntl(kLinkFd, F_SETFD, 0);
    } else if (dup2(fds[1], kLinkFd) != kLinkFd) {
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
    } else if (tag == kReply) {
      if (!ReadText(fds[0], reply)) break;
      replied = true;
    } else {
      break;
    }
  }
  close(fds[0]);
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
