// Opening DICOM series in the window: a folder of several series asks which one, the orientation
// comes from the headers, the marks are saved beside the folder and resumed from there, and each
// series the marking cannot take is refused in a box of its own words while the window runs on.
#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/DicomSeriesChooser.h"
#include "app/MarkingGlobals.h"
#include "imagecore/scene.h"
#include "marking_keys_fixture.h"
#include "samples/dicom_writer.h"

namespace {

// Answers the series chooser: checks that it lists `lines`, picks line `pick`.
class ExpectSeriesChoice : public wxExpectModalBase<wxSingleChoiceDialog, ExpectSeriesChoice> {
 public:
  ExpectSeriesChoice(int pick, std::vector<wxString> lines) : pick_(pick), lines_(std::move(lines)) {}

 protected:
  // Takes the first list box among the dialog's children and compares its lines in order, stopping
  // at the shorter of the two so a wrong count is reported by the count check rather than by
  // reading past the list.
  int OnInvoked(wxSingleChoiceDialog* dlg) const override {
    EXPECT_NE(dynamic_cast<DicomSeriesChooser*>(dlg), nullptr);
    EXPECT_EQ(dlg->GetTitle(), wxT("Choose a DICOM Series"));
    wxWindowList children = dlg->GetChildren();
    wxListBox* list = nullptr;
    for (wxWindow* child : children)
      if (!list) list = dynamic_cast<wxListBox*>(child);
    EXPECT_NE(list, nullptr);
    if (list != nullptr) {
      EXPECT_EQ(list->GetCount(), lines_.size());
      for (size_t i = 0; i < lines_.size() && i < list->GetCount(); ++i)
        EXPECT_EQ(list->GetString(i), lines_[i]);
    }
    // Selecting the line before returning wxID_OK makes the chooser open that series.
    dlg->SetSelection(pick_);
    return wxID_OK;
  }

 private:
  int pick_;
  std::vector<wxString> lines_;
};

// Answers the question about saved marks with Yes.
class ExpectResumeYes : public wxExpectModalBase<wxMessageDialog, ExpectResumeYes> {
 protected:
  int OnInvoked(wxMessageDialog* dlg) const override {
    EXPECT_EQ(dlg->GetCaption(), wxT("Saved Marks"));
    return wxID_YES;
  }
};

// The answer given to the range dialog by every open in these tests.
constexpr RangeChoice kRange = {8, 23, 5};

class DicomOpenTest : public MarkingKeysTest {
 protected:
  // Each series gets its own folder under the fixture's folder, 32 columns, rows and slices, and
  // values that differ between neighbours, e.g. column 1, row 2, slice 3 gives (3 + 10 + 21) % 250
  // = 34.
  DicomSampleSeries Series(const std::string& name) {
    DicomSampleSeries s;
    s.folder = folder + "/" + name;
    std::filesystem::create_directories(s.folder);
    s.columns = s.rows = s.slices = 32;
    s.value = [](int c, int r, int k) { return (c * 3 + r * 5 + k * 7) % 250; };
    return s;
  }
  // Copies the frame's current lines so they outlast a reopen that replaces them.
  std::vector<SliceLine> Lines() const {
    return std::vector<SliceLine>(frame->lines, frame->lines + number_of_slices);
  }
  bool LogHas(const wxString& text) const {
    return frame->LogMemo->GetValue().Find(text) != wxNOT_FOUND;
  }
};

TEST_F(DicomOpenTest, ChosenSeriesOfAFolderIsMarkedSavedBesideItAndResumed) {
  DicomSampleSeries t1 = Series("exam");
  t1.description = "T1 axial";
  WriteDicomSampleSeries(t1);
  DicomSampleSeries t2 = t1;
  // A second series in the same folder with its own uid, number, 30 rows and file names, so the
  // folder holds two series to choose from.
  t2.uid = "1.2.826.0.1.3680043.2.1125.9";
  t2.number = "7";
  t2.description = "T2 axial";
  t2.rows = 30;
  for (int k = 0; k < t2.slices; ++k) t2.file_names.push_back("T2_" + std::to_string(k));
  WriteDicomSampleSeries(t2);
  const std::vector<wxString> lines = {wxT("T1 axial - series 3, MR, 32 x 32, 32 slices"),
                                       wxT("T2 axial - series 7, MR, 32 x 30, 32 slices")};

  wxTEST_DIALOG(frame->OpenVolumePath(wxString::FromUTF8(t1.folder)),
                ExpectSeriesChoice(1, lines), ExpectRange(kRange));
  SettleEvents();
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_EQ(scn->stored.size[1], 30);
  EXPECT_TRUE(LogHas(wxT("Orientation from the DICOM headers: LPS (axial)\n")));

  ASSERT_TRUE(Press('s', wxMOD_NONE, 2));
  ASSERT_TRUE(Press('z'));
  ASSERT_TRUE(Press(WXK_RIGHT));
  ASSERT_TRUE(Press('A', wxMOD_NONE, 3));
  const std::vector<SliceLine> marked = Lines();
  wxTEST_DIALOG(frame->SaveMSP(), ExpectSavedBox());
  // The point file lies beside the folder, named from the folder and series number 7, and not
  // inside the folder.
  const std::string point_file = folder + "/exam_s7_msp.txt";
  EXPECT_TRUE(std::filesystem::is_regular_file(point_file));
  EXPECT_FALSE(std::filesystem::exists(t1.folder + "/exam_s7_msp.txt"));

  // Opened again by the folder, the same series resumes its marks.
  wxTEST_DIALOG(frame->OpenVolumePath(wxString::FromUTF8(t1.folder)),
                ExpectSeriesChoice(1, lines), ExpectResumeYes());
  SettleEvents();
  ASSERT_EQ(frame->loaded, 1);
  const std::vector<SliceLine> resumed = Lines();
  // The resumed lines must match the marked ones slice by slice.
  ASSERT_EQ(resumed.size(), marked.size());
  for (size_t i = 0; i < marked.size(); ++i) {
    EXPECT_EQ(resumed[i].slice, marked[i].slice);
    EXPECT_EQ(resumed[i].upper_col, marked[i].upper_col);
    EXPECT_EQ(resumed[i].lower_col, marked[i].lower_col);
  }
}

// The point file is named once, from the series the open read: the folder changing while the
// series is marked (its other series removed) leaves the save where the open said it would be.
TEST_F(DicomOpenTest, TheSaveNamesThePointFileFromTheOpenNotTheFolderAsItIsNow) {
  DicomSampleSeries t1 = Series("exam");
  const std::vector<std::string> t1_files = WriteDicomSampleSeries(t1);
  DicomSampleSeries t2 = t1;
  t2.uid = "1.2.826.0.1.3680043.2.1125.9";
  t2.number = "7";
  for (int k = 0; k < t2.slices; ++k) t2.file_names.push_back("T2_" + std::to_string(k));
  const std::vector<std::string> t2_files = WriteDicomSampleSeries(t2);
  // Opened by one of its files, so the chooser is not shown.
  wxTEST_DIALOG(frame->OpenVolumePath(wxString::FromUTF8(t2_files[0])), ExpectRange(kRange));
  SettleEvents();
  ASSERT_EQ(frame->loaded, 1);
  ASSERT_TRUE(Press('s'));
  // The other series' files are removed before saving, so the name must have been fixed when the
  // volume was opened.
  for (const std::string& file : t1_files) ASSERT_EQ(std::remove(file.c_str()), 0);
  wxTEST_DIALOG(frame->SaveMSP(), ExpectSavedBox());
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/exam_s7_msp.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/exam_msp.txt"));
}

TEST_F(DicomOpenTest, EachRefusedSeriesIsABoxOfItsOwnAndTheWindowRunsOn) {
  // One case lowers the allocation limit, so it is saved here and restored after each case's two
  // opens.
  const size_t saved_limit = AllocationLimitBytes();
  const struct {
    const char* what;
    std::function<void(DicomSampleSeries&)> before;
    std::function<void(const std::vector<std::string>&)> after;
    const char* message;  // FOLDER stands for the series' folder
  } cases[] = {
      {"missing slice", nullptr, [](const auto& files) { std::remove(files[1].c_str()); },
       "Series 3 in FOLDER is missing a slice at (0.00, 0.00, 2.00) mm, between IM0.dcm and "
       "IM2.dcm"},
      {"cut short", nullptr,
       [](const auto& files) {
         // Shortens the third file by seven bytes.
         ASSERT_EQ(std::system(("truncate -s -7 '" + files[2] + "'").c_str()), 0);
       },
       "IM2.dcm of Series 3 in FOLDER is damaged or cut short"},
      {"colour", [](DicomSampleSeries& s) { s.photometric = "RGB"; s.samples_per_pixel = 3; },
       nullptr,
       "Series 3 in FOLDER holds colour pixel data (RGB), which cannot be shown as a grey volume"},
      {"not MR or CT", [](DicomSampleSeries& s) { s.modality = "PT"; }, nullptr,
       "Series 3 in FOLDER is a PT series; only MR and CT images can be marked"},
      {"beyond the cap", [](DicomSampleSeries&) { SetAllocationLimitBytes(400); }, nullptr,
       "Series 3 in FOLDER has more voxels (6 x 5 x 4) than this machine can hold (at most 0 MB "
       "per volume)"},
  };
  DicomSampleSeries good = Series("good");
  // Any file of the good series opens it; the sixth is used.
  const std::string good_file = WriteDicomSampleSeries(good)[5];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DicomSampleSeries s;
    // Each case gets a folder named by its index in cases, e.g. 0 for the missing slice.
    s.folder = folder + "/" + std::to_string(&c - cases);
    std::filesystem::create_directories(s.folder);
    if (c.before) c.before(s);
    const std::vector<std::string> files = WriteDicomSampleSeries(s);
    if (c.after) c.after(files);
    std::string message = c.message;
    // FOLDER in the expected text is replaced by the case's real folder.
    message.replace(message.find("FOLDER"), 6, s.folder);
    // By the file dialog with one of its files, as by the folder.
    wxCommandEvent unused;
    // The same refusal is expected from the file dialog given the first file and from opening the
    // folder.
    wxTEST_DIALOG(frame->OpenClick(unused),
                  wxExpectModal<wxFileDialog>(wxString::FromUTF8(files[0])),
                  ExpectLoadError(files[0], wxString::FromUTF8(message)));
    wxTEST_DIALOG(frame->OpenVolumePath(wxString::FromUTF8(s.folder)),
                  ExpectLoadError(s.folder, wxString::FromUTF8(message)));
    SetAllocationLimitBytes(saved_limit);
    SettleEvents();
    EXPECT_EQ(frame->loaded, 0);

    // After each refusal a good series opens and the arrow key still moves the slice, so the
    // refusal left the window usable.
    OpenVolume(good_file, Acquired::kFromHeader, kRange);
    ASSERT_EQ(frame->loaded, 1);
    const int slice = frame->active_slice;
    ASSERT_TRUE(Press(WXK_RIGHT));
    EXPECT_EQ(frame->active_slice, slice + 1);
  }

  // A file on which GDCM ends its process: its reader's process, not the window's.
  const std::string crafted = folder + "/crafted/IM0001";
  std::filesystem::create_directories(folder + "/crafted");
  // A stored regression file the DICOM reader fails on; the refusal names the reader, and a good
  // series still opens and responds afterwards.
  std::filesystem::copy_file(std::string(DORVANE_DICOM_REGRESSIONS) + "/us_read_as_ur_assert.dcm",
                             crafted);
  wxCommandEvent unused;
  wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(wxString::FromUTF8(crafted)),
                ExpectLoadError(crafted, wxString::FromUTF8(crafted) +
                                             wxT(" could not be read: the DICOM reader failed on it")));
  SettleEvents();
  EXPECT_EQ(frame->loaded, 0);
  OpenVolume(good_file, Acquired::kFromHeader, kRange);
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_TRUE(Press(WXK_RIGHT));
}

}  // namespace
