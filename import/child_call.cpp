#include "import/child_call.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kProgress = 'P';
constexpr char kReply = 'R';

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

bool CallInChild(size_t memory_budget, const std::function<std::string(ChildLink&)>& work,
                 const std::function<void(int64_t, int64_t)>& progress, std::string* reply,
                 int* data_fd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const int data = data_fd != nullptr ? memfd_create("dorvane-child", MFD_CLOEXEC) : -1;
  if (data_fd != nullptr) *data_fd = -1;
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    if (data >= 0) close(data);
    return false;
  }
  if (child == 0) {
    close(fds[0]);
    PrepareChild(memory_budget);
    int status = 1;
    try {
      ChildLink link(fds[1], data);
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
    } else if (tag == kReply) {
      uint64_t size = 0;
      if (!ReadAll(fds[0], &size, sizeof size) || size > (uint64_t{1} << 32)) break;
      std::string bytes(size, '\0');
      if (!ReadAll(fds[0], bytes.data(), size)) break;
      *reply = std::move(bytes);
      replied = true;
    } else {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const bool finished = replied && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (data >= 0) {
    if (finished && data_fd != nullptr) {
      *data_fd = data;
    } else {
      close(data);
    }
  }
  return finished;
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
