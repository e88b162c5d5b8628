#include "marking/study/rater_id.h"

namespace {

// ASCII only: a letter of another script looks alike in several encodings and folder names.
bool AllowedInRaterId(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

std::string RaterIdProblem(const std::string& id) {
  if (id.empty()) return "The rater id is empty.";
  for (const char c : id) {
    if (!AllowedInRaterId(c))
      return "The rater id \"" + id + "\" may hold only letters, digits and '-'.";
  }
  return "";
}
