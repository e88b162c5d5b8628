#include "import/child_call.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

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

// What the helper sends until its reply (true) or the pipe's end or a message out of order (false).
bool ReadAnswer(int fd, int shared, const std::function<void(int64_t, int64_t)>& progress,
                std::string* reply, const BulkReceiver& bulk) {
  char tag = 0;
  while (ReadAll(fd, &tag, 1)) {
    if (tag == kProgress) {
      int64_t counts[2];
      if (!ReadAll(fd, counts, sizeof counts)) return false;
      if (progress) progress(counts[0], counts[1]);
    } else if (tag == kBulk) {
      if (!ReadBulk(fd, bulk)) return false;
    } else if (tag == kSharedBulk) {
      if (!ReadSharedBulk(fd, shared, bulk)) return false;
    } else if (tag == kReply) {
      return ReadText(fd, reply);
    } else {
      return false;
    }
  }
  return false;
}

// A call's arguments, NUL-separated, after their length; its pipe's write end and shared file
// travel beside them on the server's socket.
bool SendCall(int socket, const std::vector<std::string>& argv, int pipe, int shared) {
  std::string words;
  for (const std::string& arg : argv) words.append(arg).push_back('\0');
  uint64_t size = words.size();
  iovec part = {&size, sizeof size};
  alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
  msghdr message = {};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* rights = CMSG_FIRSTHDR(&message);
  rights->cmsg_level = SOL_SOCKET;
  rights->cmsg_type = SCM_RIGHTS;
  rights->cmsg_len = CMSG_LEN(2 * sizeof(int));
  const int fds[2] = {pipe, shared};
  std::memcpy(CMSG_DATA(rights), fds, sizeof fds);
  ssize_t sent;
  do {
    sent = sendmsg(socket, &message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(sizeof size) && WriteAll(socket, words.data(), words.size());
}

// In the server: the next call, false when the caller has gone.
bool ReceiveCall(int socket, std::vector<std::string>* argv, int* pipe, int* shared) {
  uint64_t size = 0;
  iovec part = {&size, sizeof size};
  alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
  msghdr message = {};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  do {
    got = recvmsg(socket, &message, MSG_WAITALL);
  } while (got < 0 && errno == EINTR);
  const cmsghdr* rights = got > 0 ? CMSG_FIRSTHDR(&message) : nullptr;
  if (rights == nullptr || rights->cmsg_type != SCM_RIGHTS ||
      rights->cmsg_len != CMSG_LEN(2 * sizeof(int)))
    return false;
  int fds[2];
  std::memcpy(fds, CMSG_DATA(rights), sizeof fds);
  *pipe = fds[0];
  *shared = fds[1];
  std::string words(size <= (uint64_t{1} << 20) ? size : 0, '\0');
  if (got != static_cast<ssize_t>(sizeof size) || words.size() != size ||
      !ReadAll(socket, words.data(), words.size()))
    return false;
  argv->clear();
  for (size_t at = 0; at < words.size();) {
    const size_t end = words.find('\0', at);
    argv->push_back(words.substr(at, end - at));
    at = end + 1;
  }
  return !argv->empty();
}

// The one server of calls this process runs, if any.
struct ProgramServer {
  std::mutex lock;
  std::string program;
  pid_t pid = -1;
  int socket = -1;
};

ProgramServer& Server() {
  static ProgramServer server;
  return server;
}

// Starts `argv` in a child with `link` as its descriptor 3 and `shared` (when >= 0) as its 4.
pid_t StartHelper(const std::vector<std::string>& argv, int link, int shared) {
  // Everything the child needs is made before the fork: between fork and exec it may only make
  // calls that take no lock.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t child = fork();
  if (child != 0) return child;
  // Copies above both first, so that neither lands on the other; dup2 leaves the two open across
  // exec, and every other descriptor closes there.
  const int link_copy = fcntl(link, F_DUPFD_CLOEXEC, kSharedFd + 1);
  const int bulk = shared < 0 ? -1 : fcntl(shared, F_DUPFD_CLOEXEC, kSharedFd + 1);
  if (link_copy < 0 || dup2(link_copy, kLinkFd) != kLinkFd) _exit(127);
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

void WaitFor(pid_t child, int* status) {
  while (waitpid(child, status, 0) < 0 && errno == EINTR) {
  }
}

void StopServer(ProgramServer& server) {
  if (server.pid < 0) return;
  close(server.socket);
  int status = 0;
  WaitFor(server.pid, &status);
  server.pid = -1;
  server.socket = -1;
  server.program.clear();
}

// The call through the running server: false, with *served false, when the server is gone.
bool CallServer(ProgramServer& server, const std::vector<std::string>& argv, int link_read,
                int link_write, int shared, const std::function<void(int64_t, int64_t)>& progress,
                std::string* reply, const BulkReceiver& bulk, bool* served) {
  *served = SendCall(server.socket, argv, link_write, shared);
  close(link_write);
  if (!*served) return false;
  const bool replied = ReadAnswer(link_read, shared, progress, reply, bulk);
  int status = 0;
  *served = ReadAll(server.socket, &status, sizeof status);
  return *served && replied && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool StartProgramServer(const std::string& program) {
  ProgramServer& server = Server();
  std::lock_guard<std::mutex> hold(server.lock);
  StopServer(server);
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  server.pid = StartHelper({program, "serve"}, ends[1], -1);
  close(ends[1]);
  if (server.pid < 0) {
    close(ends[0]);
    return false;
  }
  server.socket = ends[0];
  server.program = program;
  return true;
}

void StopProgramServer() {
  ProgramServer& server = Server();
  std::lock_guard<std::mutex> hold(server.lock);
  StopServer(server);
}

int ServeCalls(const std::function<int(const std::vector<std::string>&)>& run) {
  // Calls a dead caller leaves unanswered end this server plainly.
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> argv;
  int link = -1, shared = -1;
  while (ReceiveCall(kLinkFd, &argv, &link, &shared)) {
    // This program has no threads, so a copy of it may go on: each call runs in a fresh child,
    // which limits its own address space as a started helper does.
    const pid_t child = fork();
    if (child == 0) {
      signal(SIGPIPE, SIG_DFL);
      if (dup2(link, kLinkFd) != kLinkFd || dup2(shared, kSharedFd) != kSharedFd) _exit(127);
      if (link != kLinkFd && link != kSharedFd) close(link);
      if (shared != kLinkFd && shared != kSharedFd) close(shared);
      _exit(run(argv));
    }
    close(link);
    close(shared);
    int status = 0;
    if (child < 0) {
      status = 127 << 8;
    } else {
      WaitFor(child, &status);
    }
    if (!WriteAll(kLinkFd, &status, sizeof status)) return 1;
  }
  return 0;
}

bool CallProgram(const std::vector<std::string>& argv,
                 const std::function<void(int64_t, int64_t)>& progress, std::string* reply,
                 const BulkReceiver& bulk) {
  if (argv.empty()) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  // A large pipe moves progress and bulk bytes without a shared file in fewer turns.
  fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
  // Bulk bytes go through a shared memory file; without one, through the pipe.
  const int shared = memfd_create("dorvane-bulk", MFD_CLOEXEC);
  ProgramServer& server = Server();
  {
    std::lock_guard<std::mutex> hold(server.lock);
    if (shared >= 0 && server.pid >= 0 && server.program == argv[0]) {
      bool served = false;
      const bool answered =
          CallServer(server, argv, fds[0], fds[1], shared, progress, reply, bulk, &served);
      close(fds[0]);
      close(shared);
      // A server that has gone is not asked again: the calls start the program themselves.
      if (!served) StopServer(server);
      return answered;
    }
  }
  const pid_t child = StartHelper(argv, fds[1], shared);
  close(fds[1]);
  const bool replied = child >= 0 && ReadAnswer(fds[0], shared, progress, reply, bulk);
  close(fds[0]);
  if (shared >= 0) close(shared);
  if (child < 0) return false;
  int status = 0;
  WaitFor(child, &status);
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
