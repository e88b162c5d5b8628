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

// Writes `content` to `path`: into a new file in the same folder (unnamed where the file system
// allows it), flushed to disk, then put in place of `path` in one rename. The new file gets the
// permissions of an ordinary new file (0666 minus the umask). A named temporary file is called
// ".dorvane-save-<hash of the file name>-XXXXXX", short whatever the length of `path`, so that any
// name legal for `path` can be saved; what an interrupted save of the same file left under such a
// name is removed by the next one. On kWritten, *written (when given) is the new file's identity.
// On kFailed, *error is "Cannot write <path>: <system reason>". Nothing temporary stays behind.
WriteOutcome WriteFileReplacing(const std::string& path, const std::string& content,
                                const ReplaceOptions& options, FileIdentity* written,
                                std::string* error);

// The same without the check: true when written.
bool WriteFileReplacing(const std::string& path, const std::string& content, std::string* error);
