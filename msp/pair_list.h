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
// blank lines and lines whose first non-blank character is '#' are skipped. Appends the pairs of
// the well-formed lines to `pairs`, so that one bad line does not cost a study's other pairs; a
// line with fewer than two or more than three fields, or an empty field, is refused with
// kPairListRefused and "NAME:LINE: what is wrong", one refusal a line in `refused`.
void ParsePairList(const std::string& text, const std::string& name,
                   std::vector<ComparedPair>* pairs, std::vector<ReadStatus>* refused);

// Reads and parses the file at `path`; a file that cannot be read is refused with
// "PATH: cannot be read (reason)" and gives no pairs.
void ReadPairList(const std::string& path, std::vector<ComparedPair>* pairs,
                  std::vector<ReadStatus>* refused);
