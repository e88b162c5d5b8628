/*
 * Holds JSON as a tagged value, writes it with two-space indentation, and reads it back with a
 * strict recursive-descent parser. Object members stay in a vector in insertion order, so Find
 * returns the first match and output keeps the order in which members were added. Parser walks the
 * text with one cursor; each failing method records a problem text and returns false up the chain,
 * and Document turns the cursor into a line number. The parser refuses duplicate member names,
 * nesting past depth 64, trailing commas and text after the value.
 */
#include "marking/study/json_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

JsonValue JsonValue::Bool(bool b) {
  JsonValue v;
  v.kind = Kind::kBool;
  v.boolean = b;
  return v;
}

JsonValue JsonValue::Number(double n) {
  JsonValue v;
  v.kind = Kind::kNumber;
  v.number = n;
  return v;
}

JsonValue JsonValue::String(std::string s) {
  JsonValue v;
  v.kind = Kind::kString;
  v.text = std::move(s);
  return v;
}

JsonValue JsonValue::Array(std::vector<JsonValue> items) {
  JsonValue v;
  v.kind = Kind::kArray;
  v.items = std::move(items);
  return v;
}

JsonValue JsonValue::Object() {
  JsonValue v;
  v.kind = Kind::kObject;
  return v;
}

// Appends without checking for an existing name, so a repeated name is written twice and Find sees
// only the first. Returns *this so calls can be chained.
JsonValue& JsonValue::Add(const std::string& name, JsonValue value) {
  members.emplace_back(name, std::move(value));
  return *this;
}

// A linear scan; any value that is not an object has no members and gives null.
const JsonValue* JsonValue::Find(const std::string& name) const {
  if (kind != Kind::kObject) return nullptr;
  for (const auto& member : members)
    if (member.first == name) return &member.second;
  return nullptr;
}

namespace {

void AppendString(const std::string& s, std::string* out) {
  *out += '"';
  for (const char c : s) {
    switch (c) {
      case '"':
        *out += "\\\"";
        break;
      case '\\':
        *out += "\\\\";
        break;
      case '\n':
        *out += "\\n";
        break;
      case '\r':
        *out += "\\r";
        break;
      case '\t':
        *out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          // c lies between 0 and 31 here, because a negative char fails the unsigned test above,
          // so the cast gives its plain value.
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          *out += escaped;
        } else {
          *out += c;
        }
    }
  }
  *out += '"';
}

void AppendNumber(double n, std::string* out) {
  char digits[32];
  // A whole number whose magnitude is below 1e15 prints without a point or exponent, so 3.0 gives
  // "3". Other finite values use 17 significant digits, so 0.1 gives "0.10000000000000001", which
  // reads back as the same double.
  if (std::isfinite(n) && n == std::trunc(n) && std::fabs(n) < 1e15) {
    std::snprintf(digits, sizeof digits, "%.0f", n);
  } else if (std::isfinite(n)) {
    std::snprintf(digits, sizeof digits, "%.17g", n);
  } else {
    std::snprintf(digits, sizeof digits, "null");  // JSON has no infinities
  }
  *out += digits;
}

// depth sets the indentation: members or items sit at 2*(depth+1) spaces and the closing bracket
// at 2*depth. So a top-level object indents its members by two spaces and closes at column 0.
void AppendValue(const JsonValue& v, int depth, std::string* out) {
  const std::string indent(2 * (depth + 1), ' ');
  const std::string closing(2 * depth, ' ');
  switch (v.kind) {
    case JsonValue::Kind::kNull:
      *out += "null";
      break;
    case JsonValue::Kind::kBool:
      *out += v.boolean ? "true" : "false";
      break;
    case JsonValue::Kind::kNumber:
      AppendNumber(v.number, out);
      break;
    case JsonValue::Kind::kString:
      AppendString(v.text, out);
      break;
    case JsonValue::Kind::kArray: {
      // A list of numbers or words stays on one line; a list of objects gets a line each.
      bool nested = false;
      for (const JsonValue& item : v.items)
        nested =
            nested || item.kind == JsonValue::Kind::kObject || item.kind == JsonValue::Kind::kArray;
      *out += nested ? "[\n" : "[";
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i > 0) *out += nested ? ",\n" : ", ";
        if (nested) *out += indent;
        AppendValue(v.items[i], depth + 1, out);
      }
      *out += nested ? "\n" + closing + "]" : "]";
      break;
    }
    case JsonValue::Kind::kObject:
      if (v.members.empty()) {
        *out += "{}";
        break;
      }
      *out += "{\n";
      for (size_t i = 0; i < v.members.size(); ++i) {
        *out += indent;
        AppendString(v.members[i].first, out);
        *out += ": ";
        AppendValue(v.members[i].second, depth + 1, out);
        *out += i + 1 < v.members.size() ? ",\n" : "\n";
      }
      *out += closing + "}";
      break;
  }
}

class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  // The whole text must be exactly one value, with only whitespace before and after it.
  bool Document(JsonValue* out, std::string* error) {
    SkipSpace();
    if (!Value(out, 0)) return Fail(error);
    SkipSpace();
    if (at_ != text_.size()) {
      problem_ = "text after the value";
      return Fail(error);
    }
    return true;
  }

 private:
  bool Fail(std::string* error) {
    int line = 1;
    for (size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n';
    *error = "line " + std::to_string(line) + ": " + problem_;
    return false;
  }

  bool Problem(const std::string& what) {
    problem_ = what;
    return false;
  }

  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }

  bool Word(const char* word) {
    const std::string w(word);
    // A truncated word such as "tru" at the end fails this comparison and is reported as not a
    // JSON value.
    if (text_.compare(at_, w.size(), w) != 0) return Problem("not a JSON value");
    at_ += w.size();
    return true;
  }

  bool Value(JsonValue* out, int depth) {
    // Capping recursion at depth 64 keeps deeply nested input from exhausting the stack.
    if (depth > 64) return Problem("nested too deeply");
    if (at_ >= text_.size()) return Problem("the text ends where a value should be");
    const char c = text_[at_];
    if (c == '{') return ObjectValue(out, depth);
    if (c == '[') return ArrayValue(out, depth);
    if (c == '"') {
      *out = JsonValue::String("");
      return StringValue(&out->text);
    }
    if (c == 't') {
      *out = JsonValue::Bool(true);
      return Word("true");
    }
    if (c == 'f') {
      *out = JsonValue::Bool(false);
      return Word("false");
    }
    if (c == 'n') {
      *out = JsonValue();
      return Word("null");
    }
    // Any other first character is tried as a number, which also catches stray characters.
    return NumberValue(out);
  }

  bool Digits() {
    const size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > start;
  }

  // Follows JSON's number grammar: an optional minus, then either a single 0 or a run of digits.
  // In "01" the parser reads 0 and leaves "1", which the caller then refuses; a leading plus or
  // point is refused here. strtod converts only the substring already checked.
  bool NumberValue(JsonValue* out) {
    const size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!Digits()) {
      return Problem("not a JSON value");
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!Digits()) return Problem("a number without digits after its point");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!Digits()) return Problem("a number without digits in its exponent");
    }
    *out = JsonValue::Number(std::strtod(text_.substr(start, at_ - start).c_str(), nullptr));
    return true;
  }

  // Advances the cursor one character per digit, so "00e9" yields 0xe9.
  bool Hex4(unsigned* value) {
    if (at_ + 4 > text_.size()) return Problem("a \\u escape without four hex digits");
    *value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      *value <<= 4;
      if (c >= '0' && c <= '9')
        *value |= c - '0';
      else if (c >= 'a' && c <= 'f')
        *value |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        *value |= c - 'A' + 10;
      else
        return Problem("a \\u escape without four hex digits");
    }
    return true;
  }

  // Example: 0xe9 has two bytes, 0xc0|3 = 0xc3 and 0x80|0x29 = 0xa9.
  static void AppendUtf8(unsigned code, std::string* out) {
    if (code < 0x80) {
      *out += static_cast<char>(code);
    } else if (code < 0x800) {
      *out += static_cast<char>(0xc0 | (code >> 6));
      *out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
      *out += static_cast<char>(0xe0 | (code >> 12));
      *out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
      *out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
      *out += static_cast<char>(0xf0 | (code >> 18));
      *out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
      *out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
      *out += static_cast<char>(0x80 | (code & 0x3f));
    }
  }

  bool Escape(std::string* out) {
    if (at_ >= text_.size()) return Problem("the text ends inside a string");
    const char c = text_[at_++];
    switch (c) {
      case '"':
        *out += '"';
        return true;
      case '\\':
        *out += '\\';
        return true;
      case '/':
        *out += '/';
        return true;
      case 'b':
        *out += '\b';
        return true;
      case 'f':
        *out += '\f';
        return true;
      case 'n':
        *out += '\n';
        return true;
      case 'r':
        *out += '\r';
        return true;
      case 't':
        *out += '\t';
        return true;
      case 'u':
        break;
      default:
        return Problem(std::string("an unknown escape \\") + c);
    }
    unsigned code = 0;
    if (!Hex4(&code)) return false;
    if (code >= 0xdc00 && code <= 0xdfff) return Problem("a lone low surrogate");
    if (code >= 0xd800 && code <= 0xdbff) {
      unsigned low = 0;
      if (text_.compare(at_, 2, "\\u") != 0) return Problem("a lone high surrogate");
      at_ += 2;
      if (!Hex4(&low)) return false;
      if (low < 0xdc00 || low > 0xdfff) return Problem("a lone high surrogate");
      code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
    }
    AppendUtf8(code, out);
    return true;
  }

  // Bytes of 0x80 and above are copied without checking that they form valid UTF-8; only raw
  // control bytes are refused.
  bool StringValue(std::string* out) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return Problem("a control character in a string");
      if (c == '\\') {
        if (!Escape(out)) return false;
      } else {
        *out += c;
      }
    }
    return Problem("the text ends inside a string");
  }

  bool ArrayValue(JsonValue* out, int depth) {
    *out = JsonValue::Array({});
    ++at_;
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    while (true) {
      JsonValue item;
      SkipSpace();
      // After a comma another value is required, so "[1,]" fails at the "]" as not a JSON value.
      if (!Value(&item, depth + 1)) return false;
      out->items.push_back(std::move(item));
      SkipSpace();
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < text_.size() && text_[at_] == ']') {
        ++at_;
        return true;
      }
      return Problem("an array without ',' or ']' after an item");
    }
  }

  bool ObjectValue(JsonValue* out, int depth) {
    *out = JsonValue::Object();
    std::set<std::string> names;
    ++at_;
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    while (true) {
      SkipSpace();
      // After a comma another member name is required, so a trailing comma in an object is refused
      // here.
      if (at_ >= text_.size() || text_[at_] != '"') return Problem("a member without a name");
      std::string name;
      if (!StringValue(&name)) return false;
      // The set records every name seen in this object, so a repeated name is refused even when
      // its values would be equal.
      if (!names.insert(name).second) return Problem("the member \"" + name + "\" twice");
      SkipSpace();
      if (at_ >= text_.size() || text_[at_] != ':') return Problem("a member without ':'");
      ++at_;
      SkipSpace();
      JsonValue value;
      if (!Value(&value, depth + 1)) return false;
      out->members.emplace_back(std::move(name), std::move(value));
      SkipSpace();
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < text_.size() && text_[at_] == '}') {
        ++at_;
        return true;
      }
      return Problem("an object without ',' or '}' after a member");
    }
  }

  const std::string& text_;
  size_t at_ = 0;
  std::string problem_;
};

}  // namespace

std::string FormatJson(const JsonValue& value) {
  std::string out;
  AppendValue(value, 0, &out);
  // The written text always ends with a line break.
  return out + "\n";
}

bool ParseJson(const std::string& text, JsonValue* out, std::string* error) {
  // A new Parser per call, so no cursor or problem text carries over from one document to the
  // next.
  return Parser(text).Document(out, error);
}
