// The window's command line: a volume as ever, a study with its rater and output folder in both
// option forms, and what cannot be followed.
#include "marking/study/window_arguments.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs a command line, without the program name, with every field expected from it.
struct ArgumentsCase {
  std::vector<std::string> args;
  // Brace-initialised in the order volume, study, rater, out, problem, as the cases below read.
  WindowArguments want;
};

TEST(WindowArgumentsTest, EachFormAndEachProblem) {
  // Appended right after "Unknown option X". Its leading ".\n" ends that sentence before the usage
  // lines.
  const std::string usage =
      ".\nUsage: dorvane [VOLUME]\n       dorvane --study DIR [--rater ID] [--out DIR]\n"
      "       dorvane --help | -h | --version";
  // The cases show that a second volume is dropped, that the = form splits at the first '=' only,
  // and that --rater without --study still keeps its value while reporting the problem.
  const ArgumentsCase cases[] = {
      {{}, {}},
      {{"head.nii"}, {"head.nii", "", "", "", ""}},
      {{"a.nii", "b.nii"}, {"a.nii", "", "", "", ""}},
      {{"--study", "/s", "--rater", "r-1", "--out", "/o"}, {"", "/s", "r-1", "/o", ""}},
      {{"--study=/s=x", "--rater=alice"}, {"", "/s=x", "alice", "", ""}},
      {{"--study", "/s", "--rater"}, {"", "/s", "", "", "--rater needs a value."}},
      {{"--rater", "alice"}, {"", "", "alice", "", "--rater and --out belong to --study."}},
      {{"--verbose"}, {"", "", "", "", "Unknown option --verbose" + usage}},
  };
  for (const ArgumentsCase& c : cases) {
    const WindowArguments got = ReadWindowArguments(c.args);
    // The first argument labels failures. The empty command line gets "(none)" because args[0]
    // would be out of range.
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
    EXPECT_EQ(got.volume, c.want.volume);
    EXPECT_EQ(got.study, c.want.study);
    EXPECT_EQ(got.rater, c.want.rater);
    EXPECT_EQ(got.out, c.want.out);
    EXPECT_EQ(got.problem, c.want.problem);
  }
}

}  // namespace
