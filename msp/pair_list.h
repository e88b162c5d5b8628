#pragma once
// The list of point-file pairs that compare reads with --pairs: a study's pairs in one file.
#include <string>
#include <vector>

#include "imagecore/read_status.h"

struct ComparedPair {
  std::string first;
  std::string second;
  std::string volume;  // empty: the command's --volume, if any
};

// The status a refused pair list carries (the command ends with it).
constexpr int kPairListRefused = 2;

// Parses the text of a pair list named `name`: one pair a line, FIRST SECOND and an optional
// VOLUME, separated by tabs when the line holds one, else by commas when it holds one, else by
// spaces (so names with spaces need tabs or commas). Fields are trimmed of surrounding spaces;
// blank lines and lines whose first non-blank character is '#' are skipped. Appends the pairs to
// `pairs`; on a line with fewer than two or more than three fields, or an empty field, returns
// kPairListRefused with "NAME:LINE: what is wrong" and appends nothing.
ReadStatus ParsePairList(const std::string& text, const std::string& name,
                         std::vector<ComparedPair>* pairs);

// Reads and parses the file at `path`; a file that cannot be read gives
// "PATH: cannot be read (reason)".
ReadStatus ReadPairList(const std::string& path, std::vector<ComparedPair>* pairs);
