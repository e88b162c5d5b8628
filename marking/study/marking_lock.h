#pragma once
// One window at a time marks a study volume for a rater: the window that opens it leaves a lock
// file in the rater's own folder naming its host and process, and a second window of the same
// rater finds it and says who holds the volume and since when. Raters have folders of their own,
// so two raters never meet a lock of each other's. A lock left by a process that is gone is taken
// over when that process ran on this host; on another host nobody can tell, so it stands until
// its holder removes it (or the user does).
#include <cstdint>
#include <string>

// Who holds a lock, as its file says.
struct LockHolder {
  std::string host;
  int64_t process = 0;
  int64_t since = 0;   // seconds since 1970 (UTC) when the lock was taken
  std::string volume;  // the volume it guards, for a person who finds the file
  std::string token;   // tells two takers apart, even within one process
};

enum class LockOutcome {
  kTaken,   // the lock is this window's now (new, taken over from a gone process, or ours)
  kHeld,    // another live process holds it; *holder says who
  kFailed,  // *error says why (the folder cannot be written)
};

// The lock file of the marks saved at `point_file` in a rater's folder: hidden in
// RATER_FOLDER/.locks/, named by 16 hex digits of the SHA-256 of the point file's path.
std::string MarkingLockFileOf(const std::string& rater_folder, const std::string& point_file);

// This host's name and this process, as a lock of this window names them.
LockHolder ThisProcessHolder(const std::string& volume, int64_t now);

// The lock file's text: lines "host NAME", "process PID", "since SECONDS", "token TEXT",
// "volume PATH" (a line break in a path written as a space: the line is for people).
std::string FormatLock(const LockHolder& holder);
// The lock file's text read back; false when it is not such a text (a torn or foreign file).
bool ParseLock(const std::string& text, LockHolder* holder);

// True when `holder` ran on this host and its process no longer exists.
bool HolderIsGone(const LockHolder& holder);

// Takes the lock at `lock_path` for `me`: created whole in one step (written aside, then linked
// into place, which fails while any lock stands there). A lock standing there already is `me`'s
// own (same host, process and token: kTaken), a live holder's (kHeld, *holder filled), or a gone
// process's on this host or not a lock's text (locks are always written whole): then replaced by
// ours and read back, so that of two windows taking over at once only one holds it. The folders
// are made as needed; the topmost one made goes to *made_folder (when given; "" when none was).
LockOutcome TakeMarkingLock(const std::string& lock_path, const LockHolder& me, LockHolder* holder,
                            std::string* error, std::string* made_folder = nullptr);

// Removes the lock at `lock_path` while it is still `me`'s; a lock taken over by another is left.
// Then the lock's folder goes when empty, and so do its parents up to `made_folder` (what the
// take made), so that a volume only looked at leaves no folder behind.
void ReleaseMarkingLock(const std::string& lock_path, const LockHolder& me,
                        const std::string& made_folder = "");
