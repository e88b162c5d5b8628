/*
 * Tests the pair list reader. ParsePairList splits each line into two point files and an optional
 * volume, and appends the pairs after any already held. It records one refusal for each bad line
 * and still reads the rest. ReadPairList refuses a file it cannot open.
 */
#include "msp/pair_list.h"

#include <gtest/gtest.h>

namespace {

// Lays each pair out as three strings in a row, so that two lists are compared as plain strings.
std::vector<std::string> Flattened(const std::vector<ComparedPair>& pairs) {
  std::vector<std::string> words;
  for (const ComparedPair& p : pairs) words.insert(words.end(), {p.first, p.second, p.volume});
  return words;
}

TEST(PairList, ReadsTabsCommasAndSpaces) {
  // Mixes every separator: tabs, commas with blanks around them, runs of spaces, a CRLF ending,
  // blank and comment lines, and a last line with no newline. Spaces inside the tab-separated
  // paths stay part of the names.
  const std::string text =
      "# first expert, second expert, volume\n"
      "a1_msp.txt\tb1_msp.txt\n"
      "\n"
      "  my scans/a2_msp.txt\tmy scans/b2_msp.txt\tmy scans/v2.hdr\r\n"
      "a3_msp.txt, b3_msp.txt ,v3.scn\n"
      "a4_msp.txt   b4_msp.txt\n"
      "   # a comment after blanks\n"
      "a5_msp.txt b5_msp.txt v5.scn";
  // Starts with one pair, so the result shows that parsing appends rather than replaces.
  std::vector<ComparedPair> pairs = {{"kept", "kept", ""}};
  std::vector<ReadStatus> refused;
  ParsePairList(text, "pairs.tsv", &pairs, &refused);
  ASSERT_TRUE(refused.empty()) << refused[0].message;
  const std::vector<ComparedPair> want = {
      {"kept", "kept", ""},
      {"a1_msp.txt", "b1_msp.txt", ""},
      {"my scans/a2_msp.txt", "my scans/b2_msp.txt", "my scans/v2.hdr"},
      {"a3_msp.txt", "b3_msp.txt", "v3.scn"},
      {"a4_msp.txt", "b4_msp.txt", ""},
      {"a5_msp.txt", "b5_msp.txt", "v5.scn"},
  };
  EXPECT_EQ(Flattened(pairs), Flattened(want));
}

// Each bad line is refused by its number; the good lines around it are still read.
TEST(PairList, RefusesLinesThatAreNotPairs) {
  struct Case {
    const char* text;
    const char* message;
  };
  // An empty field between commas or tabs, or one holding only blanks, still counts as a field,
  // unlike a run of spaces.
  const Case cases[] = {
      {"only\n", "l.txt:1: expected two point files and an optional volume, found 1 fields"},
      {"a b c d\n", "l.txt:1: expected two point files and an optional volume, found 4 fields"},
      {"a,,c\n",
       "l.txt:1: expected two point files and an optional volume, found 3 fields, one of them "
       "empty"},
      {"a\t \tv\n",
       "l.txt:1: expected two point files and an optional volume, found 3 fields, one of them "
       "empty"},
      {"a,b,\n",
       "l.txt:1: expected two point files and an optional volume, found 3 fields, one of them "
       "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<ComparedPair> pairs;
    std::vector<ReadStatus> refused;
    ParsePairList(c.text, "l.txt", &pairs, &refused);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].exit_status, kPairListRefused);
    EXPECT_EQ(refused[0].message, c.message);
    EXPECT_TRUE(pairs.empty());
  }
  std::vector<ComparedPair> pairs;
  std::vector<ReadStatus> refused;
  ParsePairList("a b\nonly\nc,d\nx y z w\n", "l.txt", &pairs, &refused);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].message,
            "l.txt:2: expected two point files and an optional volume, found 1 fields");
  EXPECT_EQ(refused[1].message,
            "l.txt:4: expected two point files and an optional volume, found 4 fields");
  const std::vector<ComparedPair> good = {{"a", "b", ""}, {"c", "d", ""}};
  EXPECT_EQ(Flattened(pairs), Flattened(good));

  pairs.clear();
  refused.clear();
  const std::string missing = testing::TempDir() + "no_such_pairs.tsv";
  ReadPairList(missing, &pairs, &refused);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].message, missing + ": cannot be read (No such file or directory)");
}

}  // namespace
