// Repeated opens, abandoned opens and closing the frame with a volume loaded release everything:
// in the sanitizer build LeakSanitizer reports any volume, slice or picture left behind.
#include "app/MarkingGlobals.h"
#include "loaded_volume_fixture.h"

namespace {

using OpenCyclesTest = LoadedVolumeTest;

TEST_F(OpenCyclesTest, TenOpensEachStoppedOrCompletedLeaveOneVolume) {
  const std::string sagittal = WriteScnVolume("head", kXSize, kYSize, kZSize);
  const std::string analyze = WriteAnalyzeVolume("head", kXSize, kYSize, kZSize);
  for (int cycle = 0; cycle < 10; ++cycle) {
    SCOPED_TRACE(cycle);
    const std::string& path = cycle % 2 ? analyze : sagittal;
    wxCommandEvent unused;
    switch (cycle % 3) {
      case 0:  // completed, axial
        OpenVolume(path, Acquired::kAxial, {3, 20, 4});
        EXPECT_EQ(frame->loaded, 1);
        break;
      case 1:  // abandoned in the range dialog: the volume read stays held until the next open
        wxTEST_DIALOG(frame->OpenClick(unused),
                      wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                      ExpectOrientation(Acquired::kSagittal), CancelRange());
        EXPECT_EQ(frame->loaded, 0);
        break;
      default:  // completed, sagittal
        OpenVolume(path, Acquired::kSagittal, kDefaultRange);
        EXPECT_EQ(frame->loaded, 1);
        break;
    }
    SettleEvents();
  }
}

TEST_F(OpenCyclesTest, ClosingTheFrameWithAVolumeLoaded) {
  OpenDefaultVolume();
  frame->Close();
  SettleEvents();
  EXPECT_FALSE(wxTopLevelWindows.Find(frame));
}

}  // namespace
