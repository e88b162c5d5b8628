#pragma once
// A call run by a helper program in a child process, so that a library that ends the process on a
// damaged file (an assertion) or allocates what the file declares cannot end or exhaust the
// caller: the helper limits its own address space, its result comes back over a pipe as bytes,
// and a helper that dies is reported as such. Bulk bytes (a volume) are left in a shared memory
// file the caller made, from which they are read straight into the caller's own buffer: one copy
// each way and no turns through a pipe's small buffer.
//
// The child runs a program of its own rather than going on in a copy of the caller: the caller
// has the toolkit's threads, and a copy of a process with threads may find a lock held by a thread
// it does not have (a library's own, the allocator's in some builds) and wait on it for ever.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// What the helper hands back while it works.
class ChildLink {
 public:
  explicit ChildLink(int pipe) : pipe_(pipe) {}
  // Passes (done, total) to the caller's progress.
  void Progress(int64_t done, int64_t total);
  // Passes the `n` bytes at `data` to the caller's bulk receiver, which is told `about` them
  // first. False when they could not be written.
  bool SendBulk(const std::string& about, const void* data, size_t n);

 private:
  int pipe_;
  uint64_t shared_end_ = 0;  // where the next bulk bytes go in the shared file
};

// Where the caller puts bulk bytes: given what the child said `about` them and their count `n`,
// room for n bytes, or null to let them go.
using BulkReceiver = std::function<unsigned char*(const std::string& about, size_t n)>;

// Runs the program argv[0] with the arguments argv[1..] in a child process, its end of the pipe
// on file descriptor 3 and the shared memory file for bulk bytes on 4 (closed when none could be
// made: the bulk bytes then take the pipe). Returns true and sets *reply when the program
// answered (AnswerCaller) and ended well; false when it died (a signal, an exit of its own, memory
// beyond its budget) or could not be started. `progress` (when set) is called with what the
// program reported, and `bulk` (when set) with the bulk bytes it sent.
bool CallProgram(const std::vector<std::string>& argv,
                 const std::function<void(int64_t, int64_t)>& progress, std::string* reply,
                 const BulkReceiver& bulk = nullptr);

// Starts `program` with the one argument "serve" as the server of this process's calls to it:
// until StopProgramServer (or another start), CallProgram with argv[0] == program hands the call
// to the server, which runs it in a fresh child of its own, with the same limits, replies and
// deaths as a started program, without a program start per call. False when it could not start.
bool StartProgramServer(const std::string& program);
void StopProgramServer();

// In the helper program started by StartProgramServer: runs each call it is handed with `run`
// (the program's work for that call's argv, ending in AnswerCaller) in a fresh child, and answers
// the child's end. Returns the program's exit status when the caller has gone.
int ServeCalls(const std::function<int(const std::vector<std::string>&)>& run);

// In the helper program: limits its address space to what it has mapped now and
// `memory_budget` bytes more, runs `work` and sends the string it returns as the reply. Returns
// the program's exit status.
int AnswerCaller(size_t memory_budget, const std::function<std::string(ChildLink&)>& work);

// A count of bytes as the caller passes it on the command line; false when `text` is not one.
bool ParseByteCount(const char* text, size_t* bytes);

// Bytes in, bytes out: the plain values, strings and vectors of a reply, in this machine's own
// layout (the helper is built with its caller, from the same sources).
class ReplyWriter {
 public:
  template <typename T>
  ReplyWriter& Plain(const T& value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  ReplyWriter& Text(const std::string& text);
  template <typename T>
  ReplyWriter& PlainVector(const std::vector<T>& values) {
    Plain(values.size());
    bytes_.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    return *this;
  }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class ReplyReader {
 public:
  explicit ReplyReader(const std::string& bytes) : bytes_(bytes) {}
  template <typename T>
  ReplyReader& Plain(T* value) {
    if (Has(sizeof *value)) bytes_.copy(reinterpret_cast<char*>(value), sizeof *value, at_);
    at_ += sizeof *value;
    return *this;
  }
  ReplyReader& Text(std::string* text);
  template <typename T>
  ReplyReader& PlainVector(std::vector<T>* values) {
    size_t n = 0;
    Plain(&n);
    if (!Has(n * sizeof(T)) || n > bytes_.size()) {
      at_ = bytes_.size() + 1;
      return *this;
    }
    values->resize(n);
    bytes_.copy(reinterpret_cast<char*>(values->data()), n * sizeof(T), at_);
    at_ += n * sizeof(T);
    return *this;
  }
  // True when every read found its bytes.
  bool ok() const { return at_ <= bytes_.size(); }

 private:
  bool Has(size_t n) const { return at_ <= bytes_.size() && n <= bytes_.size() - at_; }
  const std::string& bytes_;
  size_t at_ = 0;
};
