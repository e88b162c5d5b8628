// "Export Aligned Volume..." in the File menu: it exports from the saved marks, so unsaved marks
// are saved first (or nothing happens); the three files go beside the volume; files already there
// are replaced only when the user says so.
#include <sys/stat.h>

#include <string>

#include "marking_keys_fixture.h"

namespace {

class ExportAlignedTest : public MarkingKeysTest {
 protected:
  bool Exists(const std::string& name) const {
    struct stat st;
    return stat((folder + "/" + name).c_str(), &st) == 0;
  }
  long Modified(const std::string& name) const {
    struct stat st;
    return stat((folder + "/" + name).c_str(), &st) == 0 ? st.st_mtim.tv_nsec + st.st_mtime : -1;
  }
  void Export() {
    EXPECT_TRUE(frame->ProcessCommand(
        frame->GetMenuBar()->FindMenuItem("File", "Export Aligned Volume...")));
  }
};

TEST_F(ExportAlignedTest, SavesTheMarksFirstAndWritesTheThreeFilesBesideTheVolume) {
  OpenDefaultVolume();
  ASSERT_TRUE(Press('s', wxMOD_NONE, 2));

  // Not saved: nothing is exported.
  wxTEST_DIALOG(Export(), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
  EXPECT_FALSE(Exists("head_msp.txt"));
  EXPECT_FALSE(Exists("head_aligned.nii.gz"));
  EXPECT_TRUE(frame->HasUnsavedMarks());

  wxTEST_DIALOG(Export(), wxExpectModal<wxMessageDialog>(wxID_OK), ExpectSavedBox(),
                wxExpectModal<wxMessageDialog>(wxID_YES), wxExpectModal<wxMessageDialog>(wxID_OK));
  EXPECT_FALSE(frame->HasUnsavedMarks());
  for (const char* name : {"head_msp.txt", "head_xfm.txt", "head_xfm.mat", "head_aligned.nii.gz"})
    EXPECT_TRUE(Exists(name)) << name;
  EXPECT_TRUE(LastLogLine().StartsWith("Aligned: tilt ")) << LastLogLine();

  // Saved now, and the files there: only the replacement is asked, and Cancel keeps them.
  const long written = Modified("head_aligned.nii.gz");
  wxTEST_DIALOG(Export(), wxExpectModal<wxMessageDialog>(wxID_YES),
                wxExpectModal<wxMessageDialog>(wxID_CANCEL));
  EXPECT_EQ(Modified("head_aligned.nii.gz"), written);
}

}  // namespace
