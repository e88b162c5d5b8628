#include "msp/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::string Parse(std::vector<const char*> words, MspCommand* command) {
  words.insert(words.begin(), "dorvane-msp");
  return ParseMspCommandLine(static_cast<int>(words.size()), words.data(), command);
}

TEST(MspCommandLine, AcceptedForms) {
  struct Case {
    std::vector<const char*> words;
    MspCommandKind kind;
    std::vector<std::string> files;
    std::string volume, pairs;
    bool csv;
  };
  const Case cases[] = {
      {{"fit", "a.txt"}, MspCommandKind::kFit, {"a.txt"}, "", "", false},
      {{"fit", "a.txt", "--volume", "v.scn", "b.txt", "--csv"},
       MspCommandKind::kFit,
       {"a.txt", "b.txt"},
       "v.scn",
       "",
       true},
      {{"fit", "--volume=v.hdr", "a.txt"}, MspCommandKind::kFit, {"a.txt"}, "v.hdr", "", false},
      {{"fit", "--", "--csv", "-"}, MspCommandKind::kFit, {"--csv", "-"}, "", "", false},
      {{"compare", "a", "b", "c", "d"},
       MspCommandKind::kCompare,
       {"a", "b", "c", "d"},
       "",
       "",
       false},
      {{"compare", "--pairs", "l.tsv", "--csv"}, MspCommandKind::kCompare, {}, "", "l.tsv", true},
      {{"compare", "a", "b", "--pairs=l.tsv", "--volume", "v.scn"},
       MspCommandKind::kCompare,
       {"a", "b"},
       "v.scn",
       "l.tsv",
       false},
      {{"fit", "a.txt", "--help"}, MspCommandKind::kHelp, {}, "", "", false},
      {{"--help"}, MspCommandKind::kHelp, {}, "", "", false},
  };
  for (const Case& c : cases) {
    MspCommand command;
    EXPECT_EQ(Parse(c.words, &command), "") << c.words[0];
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.files, c.files);
    EXPECT_EQ(command.volume, c.volume);
    EXPECT_EQ(command.pair_list, c.pairs);
    EXPECT_EQ(command.csv, c.csv);
  }
}

TEST(MspCommandLine, WrongArgumentsSayWhatIsWrong) {
  struct Case {
    std::vector<const char*> words;
    const char* problem;
  };
  const Case cases[] = {
      {{}, "expected a command, fit or compare"},
      {{"plot", "a"}, "unknown command \"plot\" (fit or compare)"},
      {{"fit"}, "fit needs at least one point file"},
      {{"fit", "--csv"}, "fit needs at least one point file"},
      {{"fit", "a", "--volume"}, "--volume needs a file"},
      {{"fit", "a", "--volume="}, "--volume needs a file"},
      {{"fit", "a", "--volume", "v", "--volume", "w"}, "--volume is given twice"},
      {{"fit", "a", "--pairs", "l"}, "--pairs belongs to compare, not fit"},
      {{"fit", "a", "-v"}, "unknown option \"-v\""},
      {{"fit", "a", "--volumes=v"}, "unknown option \"--volumes=v\""},
      {{"compare"}, "compare needs a pair of point files or --pairs LIST"},
      {{"compare", "a", "b", "c"}, "compare needs its point files in pairs"},
      {{"compare", "a", "--pairs", "l"}, "compare needs its point files in pairs"},
      {{"compare", "--pairs", "l", "--pairs", "m"}, "--pairs is given twice"},
      {{"--", "--help"}, "unknown command \"--\" (fit or compare)"},
  };
  for (const Case& c : cases) {
    MspCommand command;
    EXPECT_EQ(Parse(c.words, &command), c.problem);
  }
}

}  // namespace
