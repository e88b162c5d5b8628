/*
 * Writes and reads the crash-recovery record as a line-based text file, and checks a record that
 * was read against the volume open now. FormatRecovery writes header lines in a fixed order, then
 * the point text, then a closing line. RecoveryParser reads them back in that same order with one
 * cursor over the whole text and keeps the line number for messages. It also rechecks the point
 * text through ParsePointFile. RecoveredLines compares the path, stamp and stored size before
 * passing the marks to the resume fitting, and the remaining functions stat, write, remove or
 * rename the file itself.
 */
#include "marking/recovery/recovery_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "marking/files/safe_file_write.h"
#include "marking/points/point_file_read.h"
#include "marking/points/point_file_resume.h"
#include "marking/study/sha256.h"

namespace {

// The parser refuses any text whose first line is not exactly this string, so a file written with
// any other first line is never read.
constexpr char kFirstLine[] = "Dorvane recovery 1";
// The last line: a file cut anywhere lacks it, even one cut inside a number of the marks.
constexpr char kLastLine[] = "end\n";

// Keeps a path on one line so the line-based parser can read it. Doubling each backslash is what
// lets Unescape tell a path that holds a backslash followed by n from a path that holds a line
// break.
std::string Escape(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// False for a backslash followed by anything but a backslash or n.
bool Unescape(const std::string& text, std::string* path) {
  path->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *path += text[i];
      continue;
    }
    // A lone backslash at the very end of the text is refused rather than read past.
    if (++i == text.size()) return false;
    if (text[i] == '\\') {
      *path += '\\';
    } else if (text[i] == 'n') {
      *path += '\n';
    } else {
      return false;
    }
  }
  return true;
}

// Whole decimal numbers, as many as `count`, separated by single spaces and nothing else.
bool ParseNumbers(const std::string& text, int count, int64_t* out) {
  // Each number must begin with a digit or a minus, so a leading plus, a space or an empty field
  // fails. For "12 -3" with count 2, out holds 12 and -3, while "12  -3", "12 -3 " and "1.5" are
  // refused. A value too large for long long fails the extraction.
  std::istringstream in(text);
  for (int i = 0; i < count; ++i) {
    if (i > 0 && in.get() != ' ') return false;
    const int next = in.peek();
    if (next != '-' && (next < '0' || next > '9')) return false;
    long long v = 0;
    if (!(in >> v)) return false;
    out[i] = v;
  }
  return in.peek() == std::char_traits<char>::eof();
}

// Holds references to the text and the name, so it must not outlive them; ParseRecovery uses it as
// a temporary for one call. pos_ is the offset of the first unread byte.
class RecoveryParser {
 public:
  RecoveryParser(const std::string& text, const std::string& name) : text_(text), name_(name) {}

  // Fields are read in the fixed order FormatRecovery writes them, and each refusal names the line
  // being read. The record is built in a local and moved into *record only after every check
  // passes, the point text included.
  ReadStatus Parse(RecoveryRecord* record) {
    RecoveryRecord r;
    std::string value;
    if (!NextLine(&value) || value != kFirstLine) return Refuse("not a Dorvane recovery file");
    if (!Field("volume", &value) || !Unescape(value, &r.volume) || r.volume.empty())
      return Refuse("expected \"volume PATH\"");
    if (!Field("marks", &value) || !Unescape(value, &r.marks) || r.marks.empty())
      return Refuse("expected \"marks PATH\"");
    int64_t n[3];
    if (!Field("volume-file", &value) || !ParseNumbers(value, 2, n) || n[0] < 0)
      return Refuse("expected \"volume-file SIZE NANOSECONDS\"");
    r.stamp.size = n[0];
    r.stamp.modified_ns = n[1];
    // Each size must lie between 1 and INT32_MAX so that the cast to int below keeps its value.
    if (!Field("stored", &value) || !ParseNumbers(value, 3, n) || n[0] < 1 || n[1] < 1 ||
        n[2] < 1 || n[0] > INT32_MAX || n[1] > INT32_MAX || n[2] > INT32_MAX)
      return Refuse("expected \"stored X Y Z\" with sizes of at least 1");
    for (int i = 0; i < 3; ++i) r.stored.size[i] = static_cast<int>(n[i]);
    if (!Field("made", &value) || !ParseNumbers(value, 1, n))
      return Refuse("expected \"made SECONDS\"");
    r.made = n[0];
    const std::string last = kLastLine;
    // The end line must lie wholly after the header, so it can never overlap the made line.
    // Example: if the header ends at pos_ = 100 and the text is 104 bytes ending in "end\n", the
    // point text is empty.
    if (text_.size() < pos_ + last.size() ||
        text_.compare(text_.size() - last.size(), last.size(), last) != 0) {
      // For a cut file, the reported line is the one after the last line break, where the end line
      // was looked for.
      line_ = static_cast<int>(std::count(text_.begin(), text_.end(), '\n')) + 1;
      return Refuse("the file is cut short (no \"end\" line)");
    }
    // The point text is every byte between the made line and the end line.
    r.point_text = text_.substr(pos_, text_.size() - last.size() - pos_);
    // Only a complete point file is kept: the marks are checked here, not first when restored.
    std::vector<PointFileLine> lines;
    const ReadStatus marks = ParsePointFile(r.point_text, name_ + " (marks)", &lines);
    // The point file's own message already names its line, so it is passed on without this
    // parser's prefix.
    if (!marks.ok()) return ReadStatus::Failed(kRecoveryRefused, marks.message);
    *record = std::move(r);
    return ReadStatus::Ok();
  }

 private:
  bool NextLine(std::string* line) {
    // line_ is set before the search, so when no further line break exists the refusal still names
    // the line that was expected.
    line_ = next_line_++;
    const size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) return false;
    *line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return true;
  }

  // The next line, "KEY VALUE": its value.
  bool Field(const std::string& key, std::string* value) {
    std::string line;
    // Matching the key together with its trailing space keeps a line such as "volume-file …" from
    // passing as "volume".
    if (!NextLine(&line) || line.compare(0, key.size() + 1, key + " ") != 0) return false;
    *value = line.substr(key.size() + 1);
    return true;
  }

  ReadStatus Refuse(const std::string& why) const {
    return ReadStatus::Failed(kRecoveryRefused, name_ + ":" + std::to_string(line_) + ": " + why);
  }

  const std::string& text_;
  const std::string& name_;
  size_t pos_ = 0;
  int line_ = 1;  // the line being read, counted from 1
  int next_line_ = 1;
};

bool ReadWhole(const std::string& path, std::string* text, std::string* error) {
  // Binary mode keeps the bytes unchanged; a stream that fails to open reports errno's text.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  std::ostringstream whole;
  whole << in.rdbuf();
  if (in.bad()) {
    *error = path + ": cannot be read (read error)";
    return false;
  }
  *text = whole.str();
  return true;
}

int64_t ModifiedNs(const struct stat& st) {
  // Example: 2 s and 5 ns give 2000000005.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Makes `folder` and its missing parents, each new one for the user alone.
bool MakeFolders(const std::string& folder, std::string* error) {
  // The search starts at index 1 so that the leading slash of an absolute path gives no empty
  // part: "/a/b" makes "/a", then "/a/b". EEXIST is accepted so existing parents pass, and the
  // loop ends once the whole folder is handled and no slash remains.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = "Cannot write " + folder + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

bool operator==(const VolumeStamp& a, const VolumeStamp& b) {
  return a.size == b.size && a.modified_ns == b.modified_ns;
}

VolumeStamp StampOfVolume(const std::string& path) {
  VolumeStamp stamp;
  struct stat st;
  // On failure the stamp keeps its defaults, with size -1.
  if (stat(path.c_str(), &st) != 0) return stamp;
  stamp.size = st.st_size;
  stamp.modified_ns = ModifiedNs(st);
  return stamp;
}

std::string RecoveryFileOf(const std::string& state_folder, const std::string& volume,
                           const std::string& marks) {
  // A NUL cannot stand in a path, so no two pairs of paths give the same bytes.
  const std::string key = Sha256Hex(volume + std::string(1, '\0') + marks).substr(0, 16);
  return state_folder + "/recovery-" + key + ".txt";
}

std::string FormatRecovery(const RecoveryRecord& r) {
  std::string text = std::string(kFirstLine) + "\n";
  text += "volume " + Escape(r.volume) + "\n";
  text += "marks " + Escape(r.marks) + "\n";
  text += "volume-file " + std::to_string(r.stamp.size) + " " +
          std::to_string(r.stamp.modified_ns) + "\n";
  text += "stored " + std::to_string(r.stored.size[0]) + " " + std::to_string(r.stored.size[1]) +
          " " + std::to_string(r.stored.size[2]) + "\n";
  text += "made " + std::to_string(r.made) + "\n";
  // point_text is appended as it stands; the parser takes everything between the made line and the
  // end line back as point text.
  return text + r.point_text + kLastLine;
}

ReadStatus ParseRecovery(const std::string& text, const std::string& name, RecoveryRecord* record) {
  return RecoveryParser(text, name).Parse(record);
}

ReadStatus ReadRecovery(const std::string& path, RecoveryRecord* record) {
  std::string text, error;
  if (!ReadWhole(path, &text, &error)) return ReadStatus::Failed(kRecoveryRefused, error);
  return ParseRecovery(text, path, record);
}

bool WriteRecovery(const std::string& path, const RecoveryRecord& record, std::string* error) {
  const size_t slash = path.rfind('/');
  // A path with no slash, or with only a leading one, has no folder to make.
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), error))
    return false;
  return WriteFileReplacing(path, FormatRecovery(record), error);
}

bool RecoveryIsNewer(const std::string& recovery, const std::string& marks) {
  struct stat kept, saved;
  // A missing or non-regular recovery file is never newer. A missing point file makes any regular
  // recovery file newer. Equal times count as not newer.
  if (stat(recovery.c_str(), &kept) != 0 || !S_ISREG(kept.st_mode)) return false;
  if (stat(marks.c_str(), &saved) != 0) return true;
  return ModifiedNs(kept) > ModifiedNs(saved);
}

ReadStatus RecoveredLines(const RecoveryRecord& record, const std::string& volume,
                          const VolumeStamp& stamp, StoredSize stored,
                          const std::vector<SliceAxes>& mappings, std::vector<SliceLine>* out,
                          size_t* fitting) {
  // out is cleared first, so every refusal before the fitting leaves it empty.
  out->clear();
  // Checks run from the coarsest to the finest: another volume's path, then a changed file, then a
  // different stored size, each with its own message.
  if (record.volume != volume) {
    return ReadStatus::Failed(kRecoveryRefused, "the marks were made on " + record.volume);
  }
  if (record.stamp != stamp) {
    return ReadStatus::Failed(kRecoveryRefused, volume + " has changed since the marks were made");
  }
  for (int i = 0; i < 3; ++i) {
    if (record.stored.size[i] != stored.size[i]) {
      return ReadStatus::Failed(kRecoveryRefused,
                                "the marks were made on a volume of " +
                                    std::to_string(record.stored.size[0]) + " x " +
                                    std::to_string(record.stored.size[1]) + " x " +
                                    std::to_string(record.stored.size[2]) + " voxels");
    }
  }
  std::vector<PointFileLine> lines;
  // The point text is parsed again, this time named after the volume in messages, and then handed
  // to the same fitting that a resumed point file goes through.
  const ReadStatus parsed = ParsePointFile(record.point_text, record.volume, &lines);
  if (!parsed.ok()) return parsed;
  return FitMarkingToResume(lines, "the kept marks", mappings, stored, out, fitting);
}

bool RemoveRecovery(const std::string& path, std::string* error) {
  // A file that is already gone counts as removed, so a second call also succeeds.
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  *error = "Cannot remove " + path + ": " + std::strerror(errno);
  return false;
}

std::string SetRecoveryAside(const std::string& path, std::string* error) {
  // Example: "recovery-ab.txt" becomes "recovery-ab-set-aside.txt", and a path without ".txt" just
  // gets "-set-aside.txt" appended. rename replaces any file already at the new name.
  std::string aside = path;
  const std::string ending = ".txt";
  if (aside.size() >= ending.size() &&
      aside.compare(aside.size() - ending.size(), ending.size(), ending) == 0)
    aside.resize(aside.size() - ending.size());
  aside += "-set-aside.txt";
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    *error = "Cannot move " + path + " aside: " + std::strerror(errno);
    return "";
  }
  return aside;
}
