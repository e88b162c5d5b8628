// dorvane-msp propose writes, for each sample phantom, the very point file the window writes after
// an open with the range dialog's first range, G and Enter.
#include <cstdio>

#include "marking/lines/slice_placement.h"
#include "marking_keys_fixture.h"
#include "msp/msp_run.h"

namespace {

struct ProposeCase {
  PhantomCase phantom;  // its range: the dialog's first range
  Orientation orientation;  // propose's --orientation; a NIfTI header's own orientation comes first
};

void PrintTo(const ProposeCase& c, std::ostream* os) {
  *os << c.phantom.name;
}

// The dialog's first range for a volume of `slices` marked slices.
RangeChoice FirstRange(int slices) {
  const MarkedRange range = DefaultMarkedRange(slices);
  return RangeChoice{range.first_row, range.last_row, range.slices};
}

class ProposeMatchesWindowTest : public MarkingKeysTest,
                                 public ::testing::WithParamInterface<ProposeCase> {};

TEST_P(ProposeMatchesWindowTest, PointFileIsTheWindowsByteForByte) {
  const ProposeCase& c = GetParam();
  OpenSamplePhantom(c.phantom);
  ASSERT_EQ(frame->loaded, 1);
  ASSERT_TRUE(Press('g'));
  ASSERT_EQ(Status(), wxT("Midline proposed"));
  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox());
  const std::string name = std::string(c.phantom.name);
  const std::string by_window = ReadFile(folder + "/" + name + "_msp.txt");
  ASSERT_FALSE(by_window.empty());

  MspCommand command;
  command.kind = MspCommandKind::kPropose;
  command.files = {folder + "/" + name + "." + c.phantom.extension};
  command.propose.orientation = c.orientation;
  command.propose.out_dir = folder + "/by_command";
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunMspCommand(command, out, err), kMspDone);
  std::fclose(out);
  std::fclose(err);
  EXPECT_EQ(ReadFile(folder + "/by_command/" + name + "_msp.txt"), by_window);
}

// The marked slices: y of the sagittal phantom, z of the axial one and of the NIfTI head.
INSTANTIATE_TEST_SUITE_P(
    Samples, ProposeMatchesWindowTest,
    ::testing::Values(ProposeCase{{"phantom_sagittal", "scn", Acquired::kSagittal, FirstRange(128)},
                                  Orientation::kSagittal},
                      ProposeCase{{"phantom_axial", "hdr", Acquired::kAxial, FirstRange(80)},
                                  Orientation::kAxial},
                      ProposeCase{{"phantom_head", "nii.gz", Acquired::kFromHeader, FirstRange(90)},
                                  Orientation::kCoronal}),
    [](const ::testing::TestParamInfo<ProposeCase>& info) {
      return std::string(info.param.phantom.name);
    });

}  // namespace
