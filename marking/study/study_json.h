#pragma once
// The study's own JSON files (sidecars, the dataset descriptions), through nlohmann's JSON library:
// members kept in the order they were added, laid out as these files have always been (two spaces
// a level, a list of numbers or words on one line) and read strictly, refusing rather than
// guessing.
#include <nlohmann/json.hpp>
#include <string>

// A JSON value whose object members keep the order in which they were added.
using StudyJson = nlohmann::ordered_json;

// `value` as indented JSON text ending in a line break: an object's members one a line, a list of
// numbers or words on one line ("[64, 77, 90]"), a list holding lists or objects one item a line.
// Strings are escaped where JSON needs it ('"', '\\', control characters) and other UTF-8 is
// written as it is; bytes that are not UTF-8 become U+FFFD, since JSON text is UTF-8.
std::string FormatStudyJson(const StudyJson& value);

// Parses `text` as one JSON value (whitespace around it allowed, nothing else). False, with
// *error saying what is wrong ("line N, column M: ..." where the text stops being JSON), on
// anything that is not JSON (RFC 8259), on a member name given twice in one object and on nesting
// deeper than 64. Leaves *out unchanged on failure.
bool ParseStudyJson(const std::string& text, StudyJson* out, std::string* error);
