/*
 * Parses the align command's words itself. Bare words, and every word after "--", become volumes;
 * flags set fields of AlignSettings or the command; --marks and --out take a value through
 * TakeValue. The first problem found ends the parse and is returned as one line. After the loop,
 * the single volume and the exclusion of --marks with --propose are checked.
 */
#include "msp/align_command_line.h"

#include <cctype>
#include <cstring>

namespace {

// "--name VALUE" or "--name=VALUE" at argv[*i]; false when the word is not that option.
bool TakeValue(int argc, const char* const* argv, int* i, const char* name, std::string* value,
               std::string* problem) {
  const size_t length = std::strlen(name);
  const char* word = argv[*i];
  // The name must be followed by the end of the word or by '=', so a word such as "--marksx" is
  // not taken as --marks.
  if (std::strncmp(word, name, length) != 0 || (word[length] != '\0' && word[length] != '=')) {
    return false;
  }
  const std::string needs =
      std::string(name) + " needs " + (std::strcmp(name, "--marks") == 0 ? "a file" : "a prefix");
  const char* text = word[length] == '=' ? word + length + 1 : nullptr;
  if (text == nullptr && *i + 1 < argc) {
    // The next word is another option, not this one's value (as the other commands take it).
    const char* next = argv[*i + 1];
    // A lone "-" or a word like "-5" does not count as an option, so it is still taken as the
    // value.
    if (next[0] == '-' && (next[1] == '-' || std::isalpha(static_cast<unsigned char>(next[1])))) {
      *problem = needs + ", found the option " + next;
      // Returns true with the problem set, so the caller stops on it instead of reporting an
      // unknown option.
      return true;
    }
    text = argv[++*i];
  }
  if (text == nullptr || *text == '\0') {
    *problem = needs;
  } else if (!value->empty()) {
    *problem = std::string(name) + " is given twice";
  } else {
    *value = text;
  }
  return true;
}

}  // namespace

std::string ParseAlignCommandLine(int argc, const char* const* argv, MspCommand* command) {
  command->kind = MspCommandKind::kAlign;
  AlignSettings& align = command->align;
  bool only_files = false;
  // Starts at word 2 because word 1 is the command name.
  for (int i = 2; i < argc; ++i) {
    const char* word = argv[i];
    std::string problem;
    if (only_files || word[0] != '-' || std::strcmp(word, "-") == 0) {
      command->files.push_back(word);
    } else if (std::strcmp(word, "--") == 0) {
      only_files = true;
    } else if (std::strcmp(word, "--csv") == 0) {
      command->csv = true;
    } else if (std::strcmp(word, "--force") == 0) {
      align.force = true;
    } else if (std::strcmp(word, "--propose") == 0) {
      align.propose = true;
    } else if (std::strcmp(word, "--header-only") == 0) {
      align.header_only = true;
    } else if (!TakeValue(argc, argv, &i, "--marks", &align.marks, &problem) &&
               !TakeValue(argc, argv, &i, "--out", &align.out_prefix, &problem)) {
      return "unknown option \"" + std::string(word) + "\"";
    }
    if (!problem.empty()) return problem;
  }
  if (command->files.size() != 1) return "align needs one volume";
  if (align.propose && !align.marks.empty()) return "align takes --marks or --propose, not both";
  return "";
}
