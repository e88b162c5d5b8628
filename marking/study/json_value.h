#pragma once
// A small, strict JSON value for the study's own files (sidecars, the dataset description): written
// with every string escaped, read back refusing anything that is not JSON (RFC 8259) rather than
// guessing. Numbers are doubles, which hold every count and size these files carry exactly.
#include <string>
#include <utility>
#include <vector>

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0.0;
  std::string text;                                        // kString, UTF-8
  std::vector<JsonValue> items;                            // kArray
  std::vector<std::pair<std::string, JsonValue>> members;  // kObject, in written order

  static JsonValue Bool(bool b);
  static JsonValue Number(double n);
  static JsonValue String(std::string s);
  static JsonValue Array(std::vector<JsonValue> items);
  static JsonValue Object();

  // Adds a member to an object; returns *this for chaining.
  JsonValue& Add(const std::string& name, JsonValue value);
  // The member `name` of an object, or null when there is none (or this is no object).
  const JsonValue* Find(const std::string& name) const;
};

// The value as indented JSON text ending in a line break. Strings are escaped ('"', '\\' and
// control characters); other UTF-8 is written as it is. A number that is whole is written without
// a fraction.
std::string FormatJson(const JsonValue& value);

// Parses `text` as one JSON value (whitespace around it allowed, nothing else). False, with
// *error "line N: what is wrong", on anything else: a trailing comma, a bare word, an unescaped
// control character, a lone surrogate, a duplicate member name, nesting deeper than 64.
bool ParseJson(const std::string& text, JsonValue* out, std::string* error);
