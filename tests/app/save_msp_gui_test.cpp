// Saving the marks from the GUI: Enter, the Save MSP button, the File menu item and the tool all
// write the point file and report it; a file that cannot be written is reported with its reason
// and the marks stay; both orientations give the expected text; each save logs the plane fit.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/MarkingGlobals.h"
#include "marking_keys_fixture.h"

namespace {

class SaveMspTest : public MarkingKeysTest {
 protected:
  std::string PointFile() const { return folder + "/head_msp.txt"; }

  // A real click on the Save MSP button; returns once the save has reported.
  void ClickSaveButton() {
    const wxRect rect = frame->SaveButton->GetScreenRect();
    ASSERT_TRUE(FocusTopLevel("Dorvane"));
    simulator.MouseMove(rect.GetPosition() + rect.GetSize() / 2);
    wxYield();
    simulator.MouseClick();
    ASSERT_TRUE(WaitUntil([this] { return Status() == "MSP Saved"; }));
  }

  // Expects the success box, checking that the status is set only after it is closed.
  ExpectMessageBox SavedBox() {
    return ExpectSavedBox([this](wxMessageDialog*) {
      EXPECT_NE(Status(), "MSP Saved") << "status set before the box";
    });
  }
};

// The default volume (24 rows, 30 columns, range 8..31 in 5 slices: y 8, 12, 17, 22, 27) after
// 's' twice and 'z' once on the first slice: sagittal form (row, slice, column).
const char kDefaultMarked[] =
    "5\n"
    "0.000000 8.000000 16.000000 \t 23.000000 8.000000 13.000000\n"
    "0.000000 12.000000 14.000000 \t 23.000000 12.000000 14.000000\n"
    "0.000000 17.000000 14.000000 \t 23.000000 17.000000 14.000000\n"
    "0.000000 22.000000 14.000000 \t 23.000000 22.000000 14.000000\n"
    "0.000000 27.000000 14.000000 \t 23.000000 27.000000 14.000000\n";

TEST_F(SaveMspTest, EveryWayOfSavingWritesTheFileAndReportsIt) {
  OpenDefaultVolume();
  ASSERT_TRUE(Press('s', wxMOD_NONE, 2));
  ASSERT_TRUE(Press('z'));
  const struct {
    const char* name;
    std::function<void()> save;
  } ways[] = {
      {"Enter", [this] { ASSERT_TRUE(Press(WXK_RETURN)); }},
      {"button", [this] { ClickSaveButton(); }},
      {"menu item",
       [this] {
         EXPECT_TRUE(frame->ProcessCommand(frame->GetMenuBar()->FindMenuItem("File", "Save MSP")));
       }},
      {"tool",
       [this] {
         // As the tool bar sends a click: from the tool bar up to the frame's table.
         wxCommandEvent click(wxEVT_TOOL, MainFrm::ID_WXTOOLBUTTON2);
         click.SetEventObject(frame->WxToolBar1);
         EXPECT_TRUE(frame->WxToolBar1->GetEventHandler()->ProcessEvent(click));
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    std::remove(PointFile().c_str());
    frame->WxStatusBar1->SetStatusText(wxT("Volume loaded"), 0);
    const int log_lines = frame->LogMemo->GetNumberOfLines();
    wxTEST_DIALOG(way.save(), SavedBox());
    SettleEvents();
    EXPECT_EQ(Status(), "MSP Saved");
    EXPECT_EQ(ReadFile(PointFile()), kDefaultMarked);
    EXPECT_EQ(frame->LogMemo->GetNumberOfLines(), log_lines + 1) << "one plane-fit line";
    EXPECT_TRUE(LastLogLine().StartsWith("Plane fit: ")) << LastLogLine();
    // The marks stay for more marking and another save.
    EXPECT_EQ(frame->loaded, 1);
    EXPECT_EQ(frame->lines[0].upper_col, kStartColumn + 2);
  }
}

TEST_F(SaveMspTest, PlaneFitLineGivesTheMarkedPlane) {
  OpenDefaultVolume();
  // Every line vertical on column 14: the plane z = 14, normal (0, 0, 1).
  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), SavedBox());
  const std::string line = LastLogLine().utf8_string();
  // The fields as printed (not through std::regex, inside which GCC 12 warns under the
  // sanitizers).
  char nx[16], ny[16], nz[16], offset[16], rms[16], max[16];
  int end = 0;
  ASSERT_EQ(std::sscanf(line.c_str(),
                        "Plane fit: normal (%15[^,], %15[^,], %15[^)]), offset %15[^,], "
                        "RMS %15[^,], max %15s voxels%n",
                        nx, ny, nz, offset, rms, max, &end),
            6)
      << line;
  EXPECT_EQ(static_cast<size_t>(end), line.size()) << line;
  // Zero may come out of the fit with either sign; four decimals all the same.
  for (const std::string zero : {nx, ny}) {
    EXPECT_NEAR(std::stod(zero), 0.0, 1e-4) << line;
    EXPECT_EQ(zero.size() - zero.find('.'), 5u) << line;
  }
  EXPECT_STREQ(nz, "1.0000");
  EXPECT_STREQ(offset, "14.00");
  EXPECT_STREQ(rms, "0.00");
  EXPECT_STREQ(max, "0.00");
}

TEST_F(SaveMspTest, AxialVolumeIsSavedInTheCoordinatesAsRead) {
  // As read 24 x 40 x 30; re-sliced: 40 rows, 30 y values, 24 columns. Range 4..13 in 2 slices:
  // y 4 and 9. Lines start on column 11; 'a' twice and 'X' once on the first slice.
  OpenVolume(WriteScnVolume("head", 24, 40, 30), Acquired::kAxial, {4, 13, 2});
  ASSERT_EQ(frame->loaded, 1);
  ASSERT_TRUE(Press('a', wxMOD_NONE, 2));
  ASSERT_TRUE(Press('x', wxMOD_SHIFT));
  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), SavedBox());
  // x = 24 - column - 1, y = row, z = 30 - slice - 1.
  EXPECT_EQ(ReadFile(PointFile()),
            "2\n"
            "14.000000 0.000000 25.000000 \t 11.000000 39.000000 25.000000\n"
            "12.000000 0.000000 20.000000 \t 12.000000 39.000000 20.000000\n");
}

TEST_F(SaveMspTest, UnwritableFileIsReportedAndTheMarksStay) {
  OpenDefaultVolume();
  ASSERT_TRUE(Press('s', wxMOD_NONE, 2));
  ASSERT_TRUE(Press('z'));
  const std::string volume = frame->volume_reference.path;
  const struct {
    const char* what;
    std::function<void()> block;
    std::function<void()> unblock;
    std::string path;
    int reason;
  } cases[] = {
      {"name taken by a folder", [this] { ASSERT_EQ(mkdir(PointFile().c_str(), 0755), 0); },
       [this] { ASSERT_EQ(rmdir(PointFile().c_str()), 0); }, PointFile(), EISDIR},
      // The save names the point file from what the open learned of the volume.
      {"folder gone",
       [this] { frame->volume_reference.path = folder + "/gone/head.scn"; },
       [this, volume] { frame->volume_reference.path = volume; }, folder + "/gone/head_msp.txt",
       ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.block();
    frame->WxStatusBar1->SetStatusText(wxT("Volume loaded"), 0);
    const wxString log = frame->LogMemo->GetValue();
    const wxString status = Status();
    wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)),
                  ExpectMessageBox(
                      wxT("Save MSP Error"),
                      wxString::FromUTF8("Cannot write " + c.path + ": " + std::strerror(c.reason)),
                      wxOK | wxICON_ERROR));
    EXPECT_EQ(Status(), status) << "no MSP Saved";
    EXPECT_EQ(frame->LogMemo->GetValue(), log) << "no plane fit of an unsaved file";
    EXPECT_EQ(frame->loaded, 1);
    EXPECT_EQ(frame->lines[0].upper_col, kStartColumn + 2);
    EXPECT_EQ(frame->lines[0].lower_col, kStartColumn - 1);

    // Once the cause is gone the same marks are saved.
    c.unblock();
    wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), SavedBox());
    EXPECT_EQ(ReadFile(PointFile()), kDefaultMarked);
    EXPECT_EQ(Status(), "MSP Saved");
    ASSERT_EQ(std::remove(PointFile().c_str()), 0);
  }
}

}  // namespace
