#pragma once
// Long lines in a message box: the toolkit wraps text only between words, so a long path would
// make the box wider than the screen and cut its reason off.
#include <cstddef>
#include <string>

// Breaks every line of the UTF-8 `text` that is longer than `max_chars` characters into lines of
// at most `max_chars`: after the last '/' or in place of the last space that keeps the line
// within the limit, or else after exactly `max_chars` characters. Existing line breaks stay;
// a character is never split.
std::string WrapLongLines(const std::string& text, size_t max_chars);
