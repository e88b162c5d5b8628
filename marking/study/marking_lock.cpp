/*
 * Takes and releases a marking lock as a small text file, so that a second window finds who holds
 * the volume. TakeMarkingLock writes the holder's lines (FormatLock) to a file beside the lock and
 * links it into place. On a clash it reads the standing lock back (ParseLock) to tell its own lock
 * from a live holder's and from one to replace by rename. ReleaseMarkingLock removes the file only
 * while host, process and token still match the caller's, then removes the folders the take made.
 * The same LockHolder from ThisProcessHolder must go to both calls, since its token is what marks
 * this window's lock.
 */
#include "marking/study/marking_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "marking/study/derivatives_layout.h"
#include "marking/study/sha256.h"

namespace {

std::string ThisHost() {
  char name[256] = {};
  // gethostname may leave a cut name without its terminating zero; passing one byte less than the
  // zeroed buffer keeps the last byte zero. On failure the name is "localhost".
  if (gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

std::string NewToken() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> digit(0, 15);
  std::string token;
  // Sixteen hex digits drawn from std::random_device, 64 bits in all.
  for (int i = 0; i < 16; ++i) token += "0123456789abcdef"[digit(device)];
  return token;
}

bool SameHolder(const LockHolder& a, const LockHolder& b) {
  // The since time and the volume are left out: two takers are the same only by host, process and
  // token.
  return a.host == b.host && a.process == b.process && a.token == b.token;
}

// Reads the lock standing at `path`: 1 parsed, 0 there but not a lock's text, -1 nothing there.
int ReadLock(const std::string& path, LockHolder* holder) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened counts as no lock at all (-1), not as a foreign file.
  if (!in) return -1;
  std::ostringstream text;
  text << in.rdbuf();
  return ParseLock(text.str(), holder) ? 1 : 0;
}

// Writes `text` whole to the new file `path`, flushed to disk.
bool WriteNewFile(const std::string& path, const std::string& text, std::string* error) {
  // O_EXCL makes the open fail when a file of that name already exists, so a leftover is never
  // written over.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = "Cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool whole =
      write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  // errno is kept before close, which may change it. The message gives close's reason when the
  // write was whole, else the write's or fsync's. A failed file is unlinked so nothing
  // half-written stays behind.
  const int err = errno;
  if (close(fd) != 0 || !whole) {
    *error = "Cannot write " + path + ": " + std::strerror(whole ? errno : err);
    unlink(path.c_str());
    return false;
  }
  return true;
}

std::string Parent(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "/r/.locks/x.lock" gives "/r/.locks"; "/a" gives "/".
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The topmost folder on the way to `folder` that does not exist yet, or "" when it exists.
std::string FirstMissingFolder(std::string folder) {
  std::string missing;
  struct stat st;
  // Only ENOENT moves up; any other stat failure stops the walk. Example: with "/r" there and
  // "/r/.locks" missing, the result is "/r/.locks"; with "/r" missing too, it is "/r".
  while (folder != "/" && stat(folder.c_str(), &st) != 0 && errno == ENOENT) {
    missing = folder;
    folder = Parent(folder);
  }
  return missing;
}

}  // namespace

std::string MarkingLockFileOf(const std::string& rater_folder, const std::string& point_file) {
  // The same point-file path always gives the same lock name; 16 hex digits are the first 64 bits
  // of the hash.
  return rater_folder + "/.locks/" + Sha256Hex(point_file).substr(0, 16) + ".lock";
}

LockHolder ThisProcessHolder(const std::string& volume, int64_t now) {
  LockHolder me;
  me.host = ThisHost();
  me.process = getpid();
  me.since = now;
  me.volume = volume;
  // Each call draws a new token, so two takes within one process are told apart.
  me.token = NewToken();
  return me;
}

std::string FormatLock(const LockHolder& holder) {
  std::string volume = holder.volume;
  for (char& c : volume)
    if (c == '\n') c = ' ';
  // The lines come in the order ParseLock requires.
  return "host " + holder.host + "\nprocess " + std::to_string(holder.process) + "\nsince " +
         std::to_string(holder.since) + "\ntoken " + holder.token + "\nvolume " + volume + "\n";
}

bool ParseLock(const std::string& text, LockHolder* holder) {
  std::istringstream in(text);
  LockHolder h;
  std::string line;
  const auto field = [&](const char* key, std::string* value) {
    const std::string prefix = std::string(key) + " ";
    // Each field must be the very next line and start with its key and one space; the rest of the
    // line is the value.
    if (!std::getline(in, line) || line.compare(0, prefix.size(), prefix) != 0) return false;
    *value = line.substr(prefix.size());
    return true;
  };
  std::string process, since;
  // Lines after "volume" are not read. An empty host fails.
  if (!field("host", &h.host) || h.host.empty() || !field("process", &process) ||
      !field("since", &since) || !field("token", &h.token) || !field("volume", &h.volume))
    return false;
  try {
    size_t used = 0;
    h.process = std::stoll(process, &used);
    // `used` must reach the end of the text, so "12x" fails; stoll throws on text without digits
    // or on overflow, caught below. The process must be positive; since may be any integer.
    if (used != process.size() || h.process <= 0) return false;
    h.since = std::stoll(since, &used);
    if (used != since.size()) return false;
  } catch (const std::exception&) {
    return false;
  }
  *holder = std::move(h);
  return true;
}

bool HolderIsGone(const LockHolder& holder) {
  // A lock from another host is never judged gone, so it is never taken over.
  if (holder.host != ThisHost()) return false;
  // EPERM: the process exists under another user.
  return kill(static_cast<pid_t>(holder.process), 0) != 0 && errno == ESRCH;
}

LockOutcome TakeMarkingLock(const std::string& lock_path, const LockHolder& me, LockHolder* holder,
                            std::string* error, std::string* made_folder) {
  // Found before the folders are made, since afterwards every one of them exists.
  if (made_folder) *made_folder = FirstMissingFolder(Parent(lock_path));
  const std::string folders = CreateParentFolders(lock_path);
  if (!folders.empty()) {
    *error = "Cannot lock " + lock_path + ": " + folders;
    return LockOutcome::kFailed;
  }
  // The token in the name keeps two takers, even in one process, from writing the same aside file.
  const std::string aside = lock_path + "." + me.token + ".new";
  if (!WriteNewFile(aside, FormatLock(me), error)) return LockOutcome::kFailed;
  // link fails with EEXIST while any lock stands, so only one taker can create it. On success the
  // aside name is dropped and the lock name keeps the bytes.
  if (link(aside.c_str(), lock_path.c_str()) == 0) {
    unlink(aside.c_str());
    return LockOutcome::kTaken;
  }
  if (errno != EEXIST) {
    *error = "Cannot lock " + lock_path + ": " + std::strerror(errno);
    unlink(aside.c_str());
    return LockOutcome::kFailed;
  }
  LockHolder standing;
  const int found = ReadLock(lock_path, &standing);
  // A parse result of 0 (not a lock's text) or -1 (removed since link failed) falls through to
  // replacing, as does a lock on this host whose process is gone.
  if (found == 1 && (SameHolder(standing, me) || !HolderIsGone(standing))) {
    unlink(aside.c_str());
    // Our own lock standing there (same token) counts as taken.
    if (SameHolder(standing, me)) return LockOutcome::kTaken;
    *holder = standing;
    return LockOutcome::kHeld;
  }
  // A gone process's lock, or no lock's text, or removed meanwhile: ours replaces it in one step.
  if (std::rename(aside.c_str(), lock_path.c_str()) != 0) {
    *error = "Cannot lock " + lock_path + ": " + std::strerror(errno);
    unlink(aside.c_str());
    return LockOutcome::kFailed;
  }
  // Another window taking over at the same moment may have replaced ours: the last one holds it.
  LockHolder after;
  // When the read-back fails, the lock is still counted as taken.
  if (ReadLock(lock_path, &after) == 1 && !SameHolder(after, me)) {
    *holder = after;
    return LockOutcome::kHeld;
  }
  return LockOutcome::kTaken;
}

void ReleaseMarkingLock(const std::string& lock_path, const LockHolder& me,
                        const std::string& made_folder) {
  LockHolder standing;
  // Anything but our own parsed lock stays in place: another holder's, a text that does not parse,
  // or no file.
  if (ReadLock(lock_path, &standing) != 1 || !SameHolder(standing, me)) return;
  unlink(lock_path.c_str());
  // rmdir removes only empty folders: another window's lock or a save's files keep theirs.
  for (std::string folder = Parent(lock_path); rmdir(folder.c_str()) == 0;
       folder = Parent(folder)) {
    // With made_folder "" only the lock's own folder is tried. With "/r/.locks" the loop stops
    // after removing it, and with "/r" it goes on to "/r". An rmdir that fails on a non-empty
    // folder ends the loop first.
    if (made_folder.empty() || folder == made_folder) break;
  }
}
