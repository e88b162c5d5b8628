/*
 * Parses the report command's words into an MspCommand. Words that do not start with '-', a lone
 * "-", and every word after "--" become folders. Each known option takes its value either after
 * '=' or from the next word. Values are gathered in a map first so that a repeated option is
 * refused. Only after every word is read are the required folder and --out checked and the two
 * thresholds parsed. The first problem found is returned as one line.
 */
#include "msp/report_command_line.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

constexpr const char* kReportOptions[] = {"--out", "--volume-root", "--flag-degrees",
                                          "--flag-mm"};

// A threshold: a finite number of at least zero, written in full ("2", "0.5").
bool ParseThreshold(const std::string& text, double* value) {
  // Only digits and points pass, so a sign, an exponent, "inf" or "nan" is refused before strtod,
  // and "-1" can never become a negative threshold.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod must consume the whole text: "1.2.3" passes the character check but stops at the second
  // point, and "." consumes nothing, so both are refused here.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

}  // namespace

std::string ParseReportCommandLine(int argc, const char* const* argv, MspCommand* command) {
  *command = MspCommand{};
  command->kind = MspCommandKind::kReport;
  bool only_folders = false;
  std::map<std::string, std::string> given;
  // Starts at 2, since argv[0] is the program and argv[1] the command word.
  for (int i = 2; i < argc; ++i) {
    const char* word = argv[i];
    if (only_folders || word[0] != '-' || std::strcmp(word, "-") == 0) {
      command->files.push_back(word);
      continue;
    }
    if (std::strcmp(word, "--") == 0) {
      only_folders = true;
      continue;
    }
    const char* name = nullptr;
    const char* value = nullptr;
    // A prefix match is not enough: the option must end the word or be followed by '='. So
    // "--outdir" matches nothing and is reported as unknown.
    for (const char* option : kReportOptions) {
      const size_t length = std::strlen(option);
      if (std::strncmp(word, option, length) != 0) continue;
      if (word[length] == '\0' || word[length] == '=') {
        name = option;
        value = word[length] == '=' ? word + length + 1 : nullptr;
      }
    }
    if (name == nullptr) return "unknown option \"" + std::string(word) + "\" (report)";
    // The message names what the option expects: a number for the two --flag options, a folder for
    // --out and --volume-root.
    const std::string needs = std::string(name) + (std::strncmp(name, "--flag", 6) == 0
                                                       ? " needs a number"
                                                       : " needs a folder");
    if (value == nullptr) {
      if (i + 1 == argc) return needs;
      // The next word is another option, not this one's value, as for the other commands.
      const char* next = argv[i + 1];
      // A next word such as "-5" is still taken as the value, since only "--…" or a dash before a
      // letter counts as an option; ParseThreshold then refuses it for its sign.
      if (next[0] == '-' && (next[1] == '-' || std::isalpha(static_cast<unsigned char>(next[1])))) {
        return needs + ", found the option " + next;
      }
      value = argv[++i];
    }
    // Refuses an empty value, as from "--out=" or an empty next word.
    if (*value == '\0') return needs;
    // emplace keeps the first value and returns false for a repeat, so "--out a --out=b" is
    // refused.
    if (!given.emplace(name, value).second) return std::string(name) + " is given twice";
  }
  if (command->files.empty()) return "report needs at least one folder";
  if (given.count("--out") == 0) return "report needs --out REPORT_DIR";
  command->report.out_dir = given["--out"];
  if (given.count("--volume-root") != 0) command->volume_root = given["--volume-root"];
  // A threshold that is not given keeps whatever value the reset command->report holds;
  // ParseThreshold writes only on success.
  for (const auto& [name, into] : {std::make_pair("--flag-degrees", &command->report.flag_degrees),
                                   std::make_pair("--flag-mm", &command->report.flag_mm)}) {
    const auto found = given.find(name);
    if (found != given.end() && !ParseThreshold(found->second, into)) {
      return std::string(name) + " takes a number of at least 0, not \"" + found->second + "\"";
    }
  }
  return "";
}
