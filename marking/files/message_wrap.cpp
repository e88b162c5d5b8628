#include "marking/files/message_wrap.h"

#include <vector>

namespace {

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte offsets at which the characters of `line` begin.
std::vector<size_t> CharacterStarts(const std::string& line) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < line.size(); ++i) {
    if (!IsContinuationByte(line[i])) starts.push_back(i);
  }
  return starts;
}

void WrapLine(const std::string& line, size_t max_chars, std::string* out) {
  std::string rest = line;
  for (;;) {
    const std::vector<size_t> starts = CharacterStarts(rest);
    if (starts.size() <= max_chars) break;
    // Character max_chars would be the first one too many.
    const size_t limit = starts[max_chars];
    size_t cut = limit;   // where this line ends
    size_t next = limit;  // where the following line begins
    // A break that would leave nothing but a slash or nothing at all is no better than a cut.
    for (size_t i = limit; i > 1; --i) {
      const char c = rest[i - 1];
      if (c == '/') {
        cut = next = i;
        break;
      }
      if (c == ' ') {
        cut = i - 1;
        next = i;
        break;
      }
    }
    *out += rest.substr(0, cut);
    *out += '\n';
    rest = rest.substr(next);
  }
  *out += rest;
}

}  // namespace

std::string WrapLongLines(const std::string& text, size_t max_chars) {
  if (max_chars == 0) return text;
  std::string out;
  size_t begin = 0;
  for (;;) {
    const size_t end = text.find('\n', begin);
    WrapLine(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin),
             max_chars, &out);
    if (end == std::string::npos) break;
    out += '\n';
    begin = end + 1;
  }
  return out;
}
