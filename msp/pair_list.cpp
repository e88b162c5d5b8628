/*
 * Splits a pair-list text into lines, skips blank and '#' lines, and cuts each other line into
 * fields. A line with two or three non-empty fields becomes a pair, and any other line is refused
 * with its line number. ReadPairList only gathers the file's bytes and hands them to
 * ParsePairList, with the file's path as the name.
 */
#include "msp/pair_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  // The separator is chosen line by line: in "a.txt,b c.txt" it is the comma, so the space stays
  // inside the second name.
  const char separator = line.find('\t') != std::string::npos  ? '\t'
                         : line.find(',') != std::string::npos ? ','
                                                               : ' ';
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) {
    // Runs of spaces separate one pair of fields, not empty ones.
    if (separator == ' ' && field.empty()) continue;
    fields.push_back(Trimmed(field));
  }
  // getline yields nothing after a trailing separator, so "a,b," would read as two fields; the
  // empty third field is added so the line is refused.
  if (separator != ' ' && !line.empty() && line.back() == separator) fields.push_back("");
  return fields;
}

}  // namespace

void ParsePairList(const std::string& text, const std::string& name,
                   std::vector<ComparedPair>* pairs, std::vector<ReadStatus>* refused) {
  std::istringstream in(text);
  std::string line;
  // Every line is counted, skipped ones included, so a refusal names the line as it stands in the
  // file.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string trimmed = Trimmed(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const std::vector<std::string> fields = Fields(trimmed);
    bool any_empty = false;
    for (const std::string& field : fields) any_empty |= field.empty();
    if (fields.size() < 2 || fields.size() > 3 || any_empty) {
      refused->push_back(ReadStatus::Failed(kPairListRefused,
                                name + ":" + std::to_string(number) +
                                    ": expected two point files and an optional volume, found " +
                                    std::to_string(fields.size()) +
                                    (any_empty ? " fields, one of them empty" : " fields")));
      continue;
    }
    pairs->push_back(ComparedPair{fields[0], fields[1], fields.size() == 3 ? fields[2] : ""});
  }
}

void ReadPairList(const std::string& path, std::vector<ComparedPair>* pairs,
                  std::vector<ReadStatus>* refused) {
  // errno is cleared so that the message reports a failure of this open or read, not an earlier
  // one.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char buffer[4096];
  while (in.is_open() && (in.read(buffer, sizeof buffer) || in.gcount() > 0)) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
  }
  if (!in.is_open() || in.bad()) {
    refused->push_back(ReadStatus::Failed(
        kPairListRefused,
        path + ": cannot be read (" + (errno != 0 ? std::strerror(errno) : "read error") + ")"));
    return;
  }
  ParsePairList(text, path, pairs, refused);
}
