/*
 * Tests the parsing of the dorvane-msp command line into an MspCommand: the accepted forms of each
 * command, options written as separate or joined values and mixed among the files, "--" ending the
 * options, --help winning over anything else, and the exact message for each wrong argument. Parse
 * returns an empty string on success and the problem otherwise, and each case parses into a fresh
 * command.
 */
#include "msp/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The words are taken by value and the program name prepended, so they stand as argv with argv[0]
// in place.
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
  // After "--" every word is a file, even one that looks like an option or is "-"; --help anywhere
  // gives kHelp with no files kept.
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

TEST(MspCommandLine, AgreeTakesFoldersAndAVolumeRoot) {
  MspCommand command;
  // --volume-root may stand between the folders without splitting them.
  ASSERT_EQ(Parse({"agree", "A", "--volume-root", "study", "B", "C", "--csv"}, &command), "");
  EXPECT_EQ(command.kind, MspCommandKind::kAgree);
  EXPECT_EQ(command.files, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(command.volume_root, "study");
  EXPECT_TRUE(command.csv);
}

TEST(MspCommandLine, ProposeSettings) {
  struct Case {
    std::vector<const char*> words;
    std::vector<std::string> volumes;
    ProposeSettings want;
  };
  // Settings run rows_given, first row, last row, slices, orientation, out folder, force; an empty
  // one gives the defaults, sagittal and kDefaultMarkedSlices, and rows 90:10 is accepted though
  // first exceeds last.
  const Case cases[] = {
      {{"propose", "a.nii.gz", "b.scn"}, {"a.nii.gz", "b.scn"}, {}},
      {{"propose", "a.hdr", "--slices", "20", "--rows=0:27", "--orientation", "axial", "--out", "o",
        "--force"},
       {"a.hdr"},
       {true, 0, 27, 20, Orientation::kAxial, "o", true}},
      {{"propose", "--rows", "90:10", "--", "--v.scn", "--orientation=coronal"},
       {"--v.scn", "--orientation=coronal"},
       {true, 90, 10, kDefaultMarkedSlices, Orientation::kSagittal, "", false}},
      {{"propose", "--slices=2", "a.scn", "--orientation=coronal"},
       {"a.scn"},
       {false, 0, 0, 2, Orientation::kCoronal, "", false}},
  };
  for (const Case& c : cases) {
    MspCommand command;
    ASSERT_EQ(Parse(c.words, &command), "") << c.words[1];
    EXPECT_EQ(command.kind, MspCommandKind::kPropose);
    EXPECT_EQ(command.files, c.volumes);
    const ProposeSettings& got = command.propose;
    EXPECT_EQ(got.rows_given, c.want.rows_given);
    EXPECT_EQ(got.first_row, c.want.first_row);
    EXPECT_EQ(got.last_row, c.want.last_row);
    EXPECT_EQ(got.slices, c.want.slices);
    EXPECT_EQ(got.orientation, c.want.orientation);
    EXPECT_EQ(got.out_dir, c.want.out_dir);
    EXPECT_EQ(got.force, c.want.force);
  }
}

TEST(MspCommandLine, WrongArgumentsSayWhatIsWrong) {
  struct Case {
    std::vector<const char*> words;
    const char* problem;
  };
  // Each option belongs to certain commands and is refused in others by name; an empty joined
  // value counts as none given. --slices takes a whole number from 2 to 20, --rows needs two
  // numbers from 0 around a colon, orientation names match case exactly, a repeated option is
  // refused, and "--" as the first word is read as an unknown command.
  const Case cases[] = {
      {{}, "expected a command, fit, compare, propose, agree, report or align"},
      {{"plot", "a"}, "unknown command \"plot\" (fit, compare, propose, agree, report or align)"},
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
      {{"--", "--help"}, "unknown command \"--\" (fit, compare, propose, agree, report or align)"},
      {{"agree", "A"}, "agree needs at least two folders"},
      {{"agree", "A", "B", "--volume", "v.scn"}, "--volume belongs to fit and compare, not agree"},
      {{"fit", "a", "--volume-root=s"}, "--volume-root belongs to agree, not fit"},
      {{"agree", "A", "B", "--volume-root"}, "--volume-root needs a folder"},
      {{"propose"}, "propose needs at least one volume"},
      {{"align"}, "align needs one volume"},
      {{"align", "a.nii", "b.nii"}, "align needs one volume"},
      {{"align", "a.nii", "--marks", "m.txt", "--propose"},
       "align takes --marks or --propose, not both"},
      {{"align", "a.nii", "--marks"}, "--marks needs a file"},
      {{"align", "a.nii", "--out="}, "--out needs a prefix"},
      {{"align", "a.nii", "--out", "p", "--out=q"}, "--out is given twice"},
      {{"align", "a.nii", "--volume", "v.scn"}, "unknown option \"--volume\""},
      {{"propose", "v.scn", "--volume", "w.scn"},
       "--volume belongs to fit and compare, not propose"},
      {{"fit", "a", "--force"}, "--force belongs to propose, not fit"},
      {{"compare", "a", "b", "--out=o"}, "--out belongs to propose, not compare"},
      {{"propose", "v.scn", "--out"}, "--out needs a folder"},
      {{"propose", "v.scn", "--slices", "1"},
       "--slices takes a whole number from 2 to 20, not \"1\""},
      {{"propose", "v.scn", "--slices=21"},
       "--slices takes a whole number from 2 to 20, not \"21\""},
      {{"propose", "v.scn", "--slices", "5.0"},
       "--slices takes a whole number from 2 to 20, not \"5.0\""},
      {{"propose", "v.scn", "--rows", "30"},
       "--rows takes FIRST:LAST, two row numbers from 0, not \"30\""},
      {{"propose", "v.scn", "--rows", "-3:40"},
       "--rows takes FIRST:LAST, two row numbers from 0, not \"-3:40\""},
      {{"propose", "v.scn", "--rows", "3:"},
       "--rows takes FIRST:LAST, two row numbers from 0, not \"3:\""},
      {{"propose", "v.scn", "--orientation", "Axial"},
       "--orientation takes sagittal, axial or coronal, not \"Axial\""},
      {{"propose", "v.scn", "--rows", "1:2", "--rows=3:4"}, "--rows is given twice"},
  };
  for (const Case& c : cases) {
    MspCommand command;
    // The message must match exactly, so any change to its wording must change this table too.
    EXPECT_EQ(Parse(c.words, &command), c.problem);
  }
}

}  // namespace
