#pragma once
// A call run in a forked child process, so that a library that ends the process on a damaged
// file (an assertion) or allocates what the file declares cannot end or exhaust the caller: the
// child's address space is limited, its result comes back over a pipe as bytes, and a child that
// dies is reported as such. Bulk bytes (a volume) go over the pipe straight into the caller's
// own buffer.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// What the child hands back while it works.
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
};

// Where the caller puts bulk bytes: given what the child said `about` them and their count `n`,
// room for n bytes, or null to let them go.
using BulkReceiver = std::function<unsigned char*(const std::string& about, size_t n)>;

// Runs `work` in a child whose address space may grow by `memory_budget` bytes beyond the
// caller's. The string `work` returns is the reply. Returns true and sets *reply when the child
// finished; false when it died (a signal, an exit of its own, memory beyond its budget) or could
// not be started. `progress` (when set) is called in the caller with what the child reported, and
// `bulk` (when set) with the bulk bytes the child sent.
bool CallInChild(size_t memory_budget, const std::function<std::string(ChildLink&)>& work,
                 const std::function<void(int64_t, int64_t)>& progress, std::string* reply,
                 const BulkReceiver& bulk = nullptr);

// Bytes in, bytes out: the plain values, strings and vectors of a reply, in this machine's own
// layout (the child is this very program).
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
