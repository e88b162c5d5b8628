#include "import/child_call.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>

// Built with a sanitizer, the child must not run the death callback a fuzzer installs (its end is
// the caller's refusal, not a finding of the fuzzer's own input), and its reports go to its
// standard error, not to files a fuzzer's settings may leave in the working folder.
#if defined(__SANITIZE_ADDRESS__)
#define DORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DORVANE_SANITIZED 1
#endif
#endif
#ifdef DORVANE_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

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

// In the child: a fault ends it plainly, whatever handlers the caller installed (a toolkit's, a
// sanitizer's, a fuzzer's), without a core file, and it may map no more than its budget.
void PrepareChild(size_t memory_budget) {
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGPIPE}) signal(sig, SIG_DFL);
#ifdef DORVANE_SANITIZED
  __sanitizer_set_death_callback(nullptr);
  __sanitizer_set_report_fd(reinterpret_cast<void*>(intptr_t{2}));
#endif
  // A child that dies leaves no core file behind in the user's folder.
  rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  const size_t mapped = MappedBytes();
  if (mapped != 0) {
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = mapped + memory_budget;
    setrlimit(RLIMIT_AS, &limit);
  }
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

bool CallInChild(size_t memory_budget, const std::function<std::string(ChildLink&)>& work,
                 const std::function<void(int64_t, int64_t)>& progress, std::string* reply,
                 const BulkReceiver& bulk) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  // A large pipe moves bulk bytes in fewer turns.
  fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (child == 0) {
    close(fds[0]);
    PrepareChild(memory_budget);
    int status = 1;
    try {
      ChildLink link(fds[1]);
      const std::string result = work(link);
      const uint64_t size = result.size();
      if (WriteAll(fds[1], &kReply, 1) && WriteAll(fds[1], &size, sizeof size) &&
          WriteAll(fds[1], result.data(), result.size()))
        status = 0;
    } catch (...) {
    }
    // Nothing of the caller's runs on the way out: no exit handlers, no destructors.
    _exit(status);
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
