#pragma once
// The marks kept against a crash: after every change the whole marking of the volume on screen is
// written to one small file in the user's state folder (UserStateFolder), replaced atomically, so
// that a killed program loses at most the last second. The file names the volume and where its
// marks are saved, the volume's file as it was then, and holds the marks as a point file's text,
// so that restored marks are checked and mapped back exactly as a resumed point file is.
#include <cstdint>
#include <string>
#include <vector>

#include "imagecore/read_status.h"
#include "marking/volume/slice_line.h"
#include "marking/volume/slice_axes.h"

// The volume's file as the marks were made on it: a rewrite or a replacement changes its size or
// its modification time (to the nanosecond).
struct VolumeStamp {
  int64_t size = -1;  // -1: the file could not be looked at
  int64_t modified_ns = 0;
};
bool operator==(const VolumeStamp& a, const VolumeStamp& b);
inline bool operator!=(const VolumeStamp& a, const VolumeStamp& b) {
  return !(a == b);
}

// The stamp of the file at `path` (following links); size -1 when it cannot be looked at.
VolumeStamp StampOfVolume(const std::string& path);

struct RecoveryRecord {
  std::string volume;      // the volume's absolute path, as the window opened it
  std::string marks;       // the point file the marks are saved to
  VolumeStamp stamp;       // the volume's file when the marks were made
  StoredSize stored{};     // the volume's stored size
  int64_t made = 0;        // seconds since 1970 (UTC) when the marks were kept
  std::string point_text;  // the marks, as FormatPointFile writes them
};

// The status a refused recovery file carries.
constexpr int kRecoveryRefused = 2;

// The recovery file of the marks of `volume` saved at `marks`, in `state_folder`: one per volume
// and place, "recovery-<16 hex digits>.txt", the digits from the SHA-256 of both paths, so that
// any path gives a short name and two places of one volume (beside it, in a rater's folder) never
// share a file.
std::string RecoveryFileOf(const std::string& state_folder, const std::string& volume,
                           const std::string& marks);

// The file's text: a first line "Dorvane recovery 1", then "volume PATH", "marks PATH",
// "volume-file SIZE NANOSECONDS", "stored X Y Z", "made SECONDS", then the point text, and last a
// line "end", so that a file cut anywhere is known. A line break or a backslash in a path is
// written as \n or \\.
std::string FormatRecovery(const RecoveryRecord& record);

// Reads the text FormatRecovery wrote (named `name` in messages) into *record, the point text
// checked to be a point file's. Anything else is refused with kRecoveryRefused and
// "NAME:LINE: what is wrong" (for the point text "NAME (marks):LINE", counted from its first
// line); *record is then left as it was.
ReadStatus ParseRecovery(const std::string& text, const std::string& name, RecoveryRecord* record);

// Reads the file at `path` and parses it; a file that cannot be read is refused with
// "PATH: cannot be read (reason)".
ReadStatus ReadRecovery(const std::string& path, RecoveryRecord* record);

// Writes `record` to `path` as one atomic replacement (WriteFileReplacing): whatever kills the
// program leaves the previous file or the new one, never a torn one. The folder is made first
// (readable by the user alone). False with *error ("Cannot write PATH: reason") on failure.
bool WriteRecovery(const std::string& path, const RecoveryRecord& record, std::string* error);

// True when a recovery file stands at `recovery` and is newer than the point file at `marks`, or
// there is no point file: marks made after the last save. A save removes the recovery file, so
// an older one only outlived a save that the program did not live to finish.
bool RecoveryIsNewer(const std::string& recovery, const std::string& marks);

// The lines kept in `record` for the volume open now at `volume` (its stamp `stamp`, its stored
// size `stored`), through the first of `mappings` they fit (FitMarkingToResume), whose index goes
// to *fitting. Refused with kRecoveryRefused and what no longer fits when the record is another
// volume's, the volume's file changed since, or its size differs; else the resume path's refusal.
ReadStatus RecoveredLines(const RecoveryRecord& record, const std::string& volume,
                          const VolumeStamp& stamp, StoredSize stored,
                          const std::vector<SliceAxes>& mappings, std::vector<SliceLine>* out,
                          size_t* fitting);

// Removes the recovery file at `path`; nothing there is fine. False with *error otherwise.
bool RemoveRecovery(const std::string& path, std::string* error);

// Moves a recovery file that does not fit aside, never to be offered again but kept for the user:
// to PATH with ".txt" replaced by "-set-aside.txt" (replacing an older one set aside). Returns the
// new path, or "" with *error.
std::string SetRecoveryAside(const std::string& path, std::string* error);
