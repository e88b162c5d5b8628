#include "marking/study/study_json.h"

#include <set>
#include <utility>
#include <vector>

namespace {

// A string, number, true, false or null as the library writes it.
std::string Scalar(const StudyJson& value) {
  return value.dump(-1, ' ', false, StudyJson::error_handler_t::replace);
}

bool HoldsListsOrObjects(const StudyJson& array) {
  for (const StudyJson& item : array)
    if (item.is_structured()) return true;
  return false;
}

void Append(const StudyJson& value, int depth, std::string* out) {
  const std::string indent(2 * (depth + 1), ' ');
  const std::string closing(2 * depth, ' ');
  if (value.is_object()) {
    if (value.empty()) {
      *out += "{}";
      return;
    }
    *out += "{\n";
    size_t written = 0;
    for (auto member = value.begin(); member != value.end(); ++member) {
      *out += indent + Scalar(StudyJson(member.key())) + ": ";
      Append(member.value(), depth + 1, out);
      *out += ++written < value.size() ? ",\n" : "\n";
    }
    *out += closing + "}";
  } else if (value.is_array()) {
    const bool nested = HoldsListsOrObjects(value);
    *out += nested ? "[\n" : "[";
    for (size_t i = 0; i < value.size(); ++i) {
      if (i > 0) *out += nested ? ",\n" : ", ";
      if (nested) *out += indent;
      Append(value[i], depth + 1, out);
    }
    *out += nested ? "\n" + closing + "]" : "]";
  } else {
    *out += Scalar(value);
  }
}

constexpr int kDeepestNesting = 64;

}  // namespace

std::string FormatStudyJson(const StudyJson& value) {
  std::string out;
  Append(value, 0, &out);
  return out + "\n";
}

bool ParseStudyJson(const std::string& text, StudyJson* out, std::string* error) {
  // The library keeps the last of a name given twice and nests without limit; neither belongs in
  // these files, so either means the file is not what it claims to be.
  std::vector<std::set<std::string>> names;  // of each object open at this point of the text
  std::string problem;
  const StudyJson::parser_callback_t check = [&](int depth, StudyJson::parse_event_t event,
                                                 StudyJson& parsed) {
    if (depth > kDeepestNesting && problem.empty()) problem = "nested too deeply";
    if (event == StudyJson::parse_event_t::object_start) names.emplace_back();
    if (event == StudyJson::parse_event_t::object_end && !names.empty()) names.pop_back();
    if (event == StudyJson::parse_event_t::key && !names.empty() &&
        !names.back().insert(parsed.get<std::string>()).second && problem.empty())
      problem = "the member \"" + parsed.get<std::string>() + "\" twice";
    return true;
  };
  StudyJson parsed;
  try {
    parsed = StudyJson::parse(text, check);
  } catch (const StudyJson::exception& failure) {
    // "[json.exception.parse_error.101] parse error at line 1, column 9: syntax error ..."
    const std::string what = failure.what();
    const size_t at = what.find("line ");
    *error = at == std::string::npos ? what : what.substr(at);
    return false;
  }
  if (!problem.empty()) {
    *error = problem;
    return false;
  }
  *out = std::move(parsed);
  return true;
}
