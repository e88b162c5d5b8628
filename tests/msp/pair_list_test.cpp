#include "msp/pair_list.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Flattened(const std::vector<ComparedPair>& pairs) {
  std::vector<std::string> words;
  for (const ComparedPair& p : pairs) words.insert(words.end(), {p.first, p.second, p.volume});
  return words;
}

TEST(PairList, ReadsTabsCommasAndSpaces) {
  const std::string text =
      "# first expert, second expert, volume\n"
      "a1_msp.txt\tb1_msp.txt\n"
      "\n"
      "  my scans/a2_msp.txt\tmy scans/b2_msp.txt\tmy scans/v2.hdr\r\n"
      "a3_msp.txt, b3_msp.txt ,v3.scn\n"
      "a4_msp.txt   b4_msp.txt\n"
      "   # a comment after blanks\n"
      "a5_msp.txt b5_msp.txt v5.scn";
  std::vector<ComparedPair> pairs = {{"kept", "kept", ""}};
  const ReadStatus status = ParsePairList(text, "pairs.tsv", &pairs);
  ASSERT_TRUE(status.ok()) << status.message;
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

TEST(PairList, RefusesLinesThatAreNotPairs) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"a b\nonly\n", "l.txt:2: expected two point files and an optional volume, found 1 fields"},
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
    std::vector<ComparedPair> pairs;
    const ReadStatus status = ParsePairList(c.text, "l.txt", &pairs);
    EXPECT_EQ(status.exit_status, kPairListRefused);
    EXPECT_EQ(status.message, c.message);
    EXPECT_TRUE(pairs.empty());
  }
  std::vector<ComparedPair> pairs;
  const std::string missing = testing::TempDir() + "no_such_pairs.tsv";
  EXPECT_EQ(ReadPairList(missing, &pairs).message,
            missing + ": cannot be read (No such file or directory)");
}

}  // namespace
