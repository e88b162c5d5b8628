#pragma once
// Replacing a file so that a failure never leaves it truncated or half old, an interrupted save
// leaves nothing a user must clean up, and a file replaced meanwhile by someone else is noticed.
#include <sys/types.h>

#include <ctime>
#include <string>

// What stands at a path: nothing, or a file known by its device, inode, size and times. Every
// replacement makes a new inode, so a file written by someone else never looks like ours.
struct FileIdentity {
  bool exists = false;
  bool regular = false;  // a regular file (not a folder, link or device)
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
};
bool operator==(const FileIdentity& a, const FileIdentity& b);
inline bool operator!=(const FileIdentity& a, const FileIdentity& b) {
  return !(a == b);
}

// The identity of what stands at `path` now (not following a final symbolic link); "nothing"
// when it cannot be looked at.
FileIdentity IdentifyFile(const std::string& path);

enum class WriteOutcome {
  kWritten,           // `path` now holds the content
  kChangedElsewhere,  // `path` is no longer what the caller expected; left as it is
  kFailed,            // *error says why; any file at `path` is left untouched
};

struct ReplaceOptions {
  // When set, a regular file at `path` is replaced only while it is still this file; nothing
  // there is always fine (nothing is lost), and anything else fails in the replacement itself.
  // The check is made once the new content is on disk, just before the replacement.
  const FileIdentity* expected = nullptr;
  // Only the named temporary file, as on file systems without unnamed files (tests use it).
  bool named_temporary_only = false;
};

// A new file being written in place of `path`: it lives in the same folder (unnamed where the file
// system allows it, else under ".dorvane-save-<hash of the file name>-XXXXXX", short whatever the
// length of `path`), and only Commit puts it in place. A replacement that is dropped, failed or
// interrupted leaves whatever was at `path` as it was. For writers that cannot hold their whole
// output in memory (a converted volume); WriteFileReplacing below is the same for a string.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();  // drops the new file unless it was committed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Makes the new file, empty, with the permissions of an ordinary new file (0666 minus the
  // umask). False with *error "Cannot write <path>: <system reason>".
  bool Begin(const std::string& path, const ReplaceOptions& options, std::string* error);
  // The new file, open for writing (and seeking); -1 before Begin.
  int fd() const { return fd_; }
  // Flushes the new file to disk and puts it at `path`: linked there directly when nothing is
  // there, else renamed over what is (so that a reader sees the old or the new file, never a
  // torn one). On kWritten, *written (when given) is the new file's identity; on kFailed, *error
  // says why; either way nothing temporary stays behind.
  WriteOutcome Commit(FileIdentity* written, std::string* error);

 private:
  void Drop();

  std::string path_, name_, stem_, temporary_;
  ReplaceOptions options_;
  int folder_fd_ = -1;
  int fd_ = -1;
};

// Writes `content` to `path` through a FileReplacement. What an interrupted save of the same file
// left under a temporary name is removed by the next one (and by RemoveInterruptedSaves). On
// kFailed, *error is "Cannot write <path>: <system reason>". Nothing temporary stays behind.
WriteOutcome WriteFileReplacing(const std::string& path, const std::string& content,
                                const ReplaceOptions& options, FileIdentity* written,
                                std::string* error);

// The same without the check: true when written.
bool WriteFileReplacing(const std::string& path, const std::string& content, std::string* error);

// Removes what saves of `path` that were killed between naming their new file and putting it in
// place left beside it (a save still running keeps its own). Called when a volume opens, so that
// a leftover never outlives the next session on that file.
void RemoveInterruptedSaves(const std::string& path);
