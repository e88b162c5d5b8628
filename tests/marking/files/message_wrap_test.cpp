/*
 * Checks WrapLongLines on a table of texts: a line longer than the limit breaks after the latest
 * slash that fits or in place of the latest space, is otherwise cut at the limit, and lines
 * already short enough stay as they are.
 */
#include "marking/files/message_wrap.h"

#include <gtest/gtest.h>

namespace {

TEST(WrapLongLines, BreaksLongLinesAtSlashesSpacesOrTheLimit) {
  const struct {
    const char* what;
    const char* text;
    // The longest line kept, in characters: each two-byte UTF-8 "é" counts once, so four of them
    // with a limit of 3 wrap as three, then one.
    size_t max;
    const char* wrapped;
  } cases[] = {
      {"short lines stay", "Cannot write /a/b: Is a directory\nok", 40,
       "Cannot write /a/b: Is a directory\nok"},
      {"exactly at the limit", "abcdefghij", 10, "abcdefghij"},
      {"after the last slash that fits", "/data/patients/p01_msp.txt", 16,
       "/data/patients/\np01_msp.txt"},
      {"in place of a space", "Cannot write this file", 15, "Cannot write\nthis file"},
      {"the later of slash and space", "ab /cdef/gh ij", 10, "ab /cdef/\ngh ij"},
      {"cut where nothing else fits", "abcdefghijklmnopqrstuvwxyz", 10,
       "abcdefghij\nklmnopqrst\nuvwxyz"},
      {"a leading slash alone is no break", "/abcdefghijkl", 5, "/abcd\nefghi\njkl"},
      {"each long line on its own", "aaaa/bbbb\ncc/dd/ee", 5, "aaaa/\nbbbb\ncc/\ndd/ee"},
      {"characters counted, not bytes", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3,
       "\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA9"},
      {"empty", "", 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WrapLongLines(c.text, c.max), c.wrapped);
  }
}

}  // namespace
