/*
 * Parses point-file text one line at a time through PointFileParser, which counts lines so that
 * every refusal reads "name:line: reason". ParsePointFile runs the parser over a string.
 * ReadPointFile runs it over a file opened in binary mode, and reports a stream read error in
 * place of any parse result. PointFileEndPoints flattens the parsed lines into end points in the
 * same order as MarkedVoxels.
 */
#include "marking/points/point_file_read.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <istream>
#include <sstream>

namespace {

// A line's words, split at spaces and tabs.
std::vector<std::string> Words(const std::string& line) {
  // Leading, trailing or repeated separators yield no empty words. For example, " 1\t 2 " gives
  // {"1", "2"}, and a blank line gives no words.
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The text as it may be quoted in a message: at most 40 characters, anything unprintable shown
// as '?', so that a binary file gives a readable line.
std::string Quoted(const std::string& text) {
  constexpr size_t kShown = 40;
  std::string shown;
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    shown.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?');
  }
  // "..." is added only when characters were cut. A 41-character text shows 40 of them and then
  // "...".
  if (text.size() > kShown) shown += "...";
  return "\"" + shown + "\"";
}

// Parses a whole word as a number, whatever the process locale.
bool ParseNumber(const std::string& word, double* value) {
  const char* end = word.data() + word.size();
  // from_chars ignores the locale. Requiring the whole word to be consumed refuses "1.5x", a
  // leading space or a leading '+'.
  const std::from_chars_result result = std::from_chars(word.data(), end, *value);
  return result.ec == std::errc() && result.ptr == end;
}

bool ParseCount(const std::string& word, long long* count) {
  const char* end = word.data() + word.size();
  const std::from_chars_result result = std::from_chars(word.data(), end, *count);
  // A negative count is refused, and so is one too large for long long, since from_chars then
  // reports an error.
  return result.ec == std::errc() && result.ptr == end && *count >= 0;
}

class PointFileParser {
 public:
  PointFileParser(std::istream& in, const std::string& name) : in_(in), name_(name) {}

  // Fills `lines`; on a refusal leaves it empty.
  ReadStatus Parse(std::vector<PointFileLine>* lines) {
    // Clearing first makes a successful parse replace the earlier content rather than add to it.
    lines->clear();
    const ReadStatus status = ParseInto(lines);
    if (!status.ok()) lines->clear();
    return status;
  }

 private:
  ReadStatus ParseInto(std::vector<PointFileLine>* lines) {
    std::string line;
    if (!NextLine(&line)) return Refuse("the file is empty, expected the number of lines");
    const std::vector<std::string> first = Words(line);
    long long count = 0;
    // Exactly one word: "3 4", a blank first line or "3.0" are refused.
    if (first.size() != 1 || !ParseCount(first[0], &count)) {
      return Refuse("the first line must hold the number of lines, found " + Quoted(line));
    }
    // The vector grows only as lines arrive, so a huge announced count in a short file ends in the
    // refusal below rather than a large allocation.
    for (long long i = 0; i < count; ++i) {
      if (!NextLine(&line)) {
        return Refuse("the file announces " + std::to_string(count) + " lines but ends after " +
                      std::to_string(i));
      }
      PointFileLine point_line;
      const ReadStatus status = ParsePointLine(line, &point_line);
      if (!status.ok()) return status;
      lines->push_back(point_line);
    }
    // Blank lines after the announced ones are accepted. The first line with any word is refused.
    while (NextLine(&line)) {
      if (!Words(line).empty()) {
        return Refuse("the file announces " + std::to_string(count) + " lines but goes on with " +
                      Quoted(line));
      }
    }
    return ReadStatus::Ok();
  }

  bool NextLine(std::string* line) {
    // getline also returns a final line that has no line break.
    if (!std::getline(in_, *line)) return false;
    ++line_number_;
    // Opening in binary mode keeps a CRLF file's '\r'. Only one is stripped, so "1 2 3 4 5 6\r"
    // parses.
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
  }

  ReadStatus ParsePointLine(const std::string& line, PointFileLine* out) {
    const std::vector<std::string> words = Words(line);
    if (words.size() != 6) {
      return Refuse("expected 6 numbers (upper x y z, lower x y z), found " +
                    std::to_string(words.size()) + " words");
    }
    double values[6];
    for (int i = 0; i < 6; ++i) {
      if (!ParseNumber(words[i], &values[i])) {
        return Refuse(Quoted(words[i]) + " is not a number");
      }
      // from_chars accepts "inf" and "nan", so they are refused here. The 1e9 bound keeps sums of
      // squares over a file finite.
      if (!std::isfinite(values[i]) || std::fabs(values[i]) > kPointFileCoordinateLimit) {
        return Refuse(Quoted(words[i]) + " is not a coordinate (finite, at most 1e9 in size)");
      }
    }
    *out = PointFileLine{VoxelPoint{values[0], values[1], values[2]},
                         VoxelPoint{values[3], values[4], values[5]}};
    return ReadStatus::Ok();
  }

  ReadStatus Refuse(const std::string& reason) const {
    // line_number_ is 0 only before the first line is read.
    const int line = line_number_ > 0 ? line_number_ : 1;
    return ReadStatus::Failed(kPointFileRefused,
                              name_ + ":" + std::to_string(line) + ": " + reason);
  }

  std::istream& in_;
  // A reference: the parser must not outlive the name string. Both callers use it only within the
  // call.
  const std::string& name_;
  int line_number_ = 0;
};

}  // namespace

ReadStatus ParsePointFile(const std::string& text, const std::string& name,
                          std::vector<PointFileLine>* lines) {
  std::istringstream in(text);
  return PointFileParser(in, name).Parse(lines);
}

ReadStatus ReadPointFile(const std::string& path, std::vector<PointFileLine>* lines) {
  lines->clear();
  // Binary mode keeps '\r' for NextLine to strip, so line content does not depend on the platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return ReadStatus::Failed(kPointFileRefused,
                              path + ": cannot be read (" + std::strerror(errno) + ")");
  }
  // Reset so that a nonzero errno after parsing comes from this read. If it stays 0, the message
  // says "read error".
  errno = 0;
  const ReadStatus status = PointFileParser(in, path).Parse(lines);
  // A read error (a folder, a failing disk) ends the lines early; say so rather than blame the
  // content.
  if (in.bad()) {
    lines->clear();
    const std::string reason = errno != 0 ? std::strerror(errno) : "read error";
    return ReadStatus::Failed(kPointFileRefused, path + ": cannot be read (" + reason + ")");
  }
  return status;
}

std::vector<VoxelPoint> PointFileEndPoints(const std::vector<PointFileLine>& lines) {
  std::vector<VoxelPoint> points;
  // Two end points per line, so one reservation holds them all.
  points.reserve(2 * lines.size());
  for (const PointFileLine& line : lines) {
    points.push_back(line.upper);
    points.push_back(line.lower);
  }
  return points;
}
