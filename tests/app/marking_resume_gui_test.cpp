// Saved marks shown again when their volume is opened, and the automatic proposal, through the
// real open command and real keys: the round trip to the same bytes for each orientation of each
// format, also when another answer is chosen on reopening; a file that does not fit, a folder at
// the point file's name, the question answered by Enter and Escape, and G on the sample phantoms.
#include <wx/filedlg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app/MarkingGlobals.h"
#include "app/MessageBox.h"
#include "app/OrientationDialog.h"
#include "imagecore/scn_file.h"
#include "marking/place/marks_place.h"
#include "marking/points/point_file.h"
#include "marking_keys_fixture.h"

namespace {

// The point file beside the volume file at `volume`, as the window names it.
std::string PointFileName(const std::string& volume) {
  return PlaceOfMarks(VolumeReferenceOfPath(volume, SeriesLookup::kByName), MarksBesideVolume())
      .point_file;
}

// Answers the question about saved marks with `answer`, after checking that Yes is its default.
class ExpectSavedMarksQuestion
    : public wxExpectModalBase<wxMessageDialog, ExpectSavedMarksQuestion> {
 public:
  explicit ExpectSavedMarksQuestion(int answer) : answer_(answer) {}

 protected:
  int OnInvoked(wxMessageDialog* dlg) const override {
    EXPECT_EQ(dlg->GetCaption(), wxT("Saved Marks"));
    EXPECT_TRUE(dlg->GetMessage().StartsWith(wxT("This volume has saved marks:\n")));
    EXPECT_TRUE(dlg->GetMessage().EndsWith(wxT("_msp.txt\n\nShow the saved marks?")));
    const long style = dlg->GetMessageDialogStyle();
    EXPECT_EQ(style & (wxYES_NO | wxCANCEL | wxOK), wxYES_NO);
    EXPECT_FALSE(style & (wxNO_DEFAULT | wxCANCEL_DEFAULT)) << "Enter must answer Yes";
    return answer_;
  }

 private:
  int answer_;
};

class ResumeMarksTest : public MarkingKeysTest {
 protected:
  // Opens `path` and answers the question about its saved marks with Yes: no range dialog.
  void OpenWithSavedMarks(const std::string& path, Acquired choice) {
    wxCommandEvent unused;
    wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                  ExpectOrientation(choice), ExpectSavedMarksQuestion(wxID_YES));
    SettleEvents();
  }

  // Some marking with real keys over three slices.
  void MarkSome() {
    ASSERT_TRUE(Press('s', wxMOD_NONE, 3));
    ASSERT_TRUE(Press('z'));
    ASSERT_TRUE(Press(WXK_RIGHT, wxMOD_NONE, 2));
    ASSERT_TRUE(Press('A', wxMOD_NONE, 2));
    ASSERT_TRUE(Press('X', wxMOD_NONE, 5));
    ASSERT_TRUE(Press(WXK_RIGHT, wxMOD_NONE, 2));
    ASSERT_TRUE(Press('x'));
  }

  std::vector<SliceLine> Lines() const {
    return std::vector<SliceLine>(frame->lines, frame->lines + number_of_slices);
  }
};

bool SameLines(const std::vector<SliceLine>& a, const std::vector<SliceLine>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].upper_col != b[i].upper_col || a[i].lower_col != b[i].lower_col ||
        a[i].upper_row != b[i].upper_row || a[i].lower_row != b[i].lower_row ||
        a[i].slice != b[i].slice)
      return false;
  }
  return true;
}

// Stored axes i, j, k of a NIfTI header along the scanner's x (right), y (front), z (up).
constexpr double kStoredRas[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
constexpr double kStoredLsa[3][3] = {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
constexpr double kStoredAsr[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};

struct RoundTripCase {
  const char* name;
  const char* format;             // "scn", "analyze" or "nifti"
  const double (*nifti_axes)[3];  // a NIfTI header's orientation; null: the question is asked
  Acquired marked_as;    // the answer when the marks are made (not asked when the header says)
  Acquired reopened_as;  // ... and when the volume is opened again
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.name;
}

// Each case as the first volume of the program, and after another volume opened another way.
class ResumeRoundTripTest
    : public ResumeMarksTest,
      public ::testing::WithParamInterface<std::tuple<RoundTripCase, bool>> {
 protected:
  std::string WriteVolume(const RoundTripCase& c) {
    const std::string format = c.format;
    if (format == "scn") return WriteScnVolume("head", kXSize, kYSize, kZSize);
    if (format == "analyze") return WriteAnalyzeVolume("head", kXSize, kYSize, kZSize);
    return WriteNiftiVolume("head", kXSize, kYSize, kZSize, c.nifti_axes);
  }

  // The real open; the orientation question only when the header does not answer it.
  void Open(const RoundTripCase& c, const std::string& path, Acquired choice, bool saved_marks) {
    const wxString chosen = wxString::FromUTF8(path);
    wxCommandEvent unused;
    if (c.nifti_axes != nullptr && saved_marks) {
      wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(chosen),
                    ExpectSavedMarksQuestion(wxID_YES));
    } else if (c.nifti_axes != nullptr) {
      wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(chosen),
                    ExpectRange(kDefaultRange));
    } else if (saved_marks) {
      wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(chosen),
                    ExpectOrientation(choice), ExpectSavedMarksQuestion(wxID_YES));
    } else {
      wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(chosen),
                    ExpectOrientation(choice), ExpectRange(kDefaultRange));
    }
    SettleEvents();
  }
};

TEST_P(ResumeRoundTripTest, MarkSaveReopenAndSaveAgainGivesTheSameFile) {
  const RoundTripCase& c = std::get<0>(GetParam());
  if (std::get<1>(GetParam())) {
    // Another volume, of other sizes, opened with another answer first.
    const auto other = static_cast<Acquired>((static_cast<int>(c.marked_as) + 1) % 3);
    OpenVolume(WriteScnVolume("other", 26, 36, 28), other, kDefaultRange);
    ASSERT_EQ(frame->loaded, 1);
  }
  const std::string volume = WriteVolume(c);
  Open(c, volume, c.marked_as, false);
  ASSERT_EQ(frame->loaded, 1);
  MarkSome();
  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox());
  const std::string point_file = PointFileName(volume);
  const std::string first = ReadFile(point_file);
  ASSERT_FALSE(first.empty());
  const std::vector<SliceLine> marked = Lines();

  Open(c, volume, c.reopened_as, true);
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_TRUE(SameLines(Lines(), marked));
  if (c.nifti_axes == nullptr) {
    // Marked as they were, and the next question offers that answer.
    EXPECT_EQ(static_cast<int>(orientation), static_cast<int>(c.marked_as));
    const wxString said = wxT("The saved marks were made with \"") +
                          OrientationDialog::Label(orientation) +
                          wxT("\" chosen, and the volume is marked that way");
    const std::vector<wxString> log = LogLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), said), c.marked_as == c.reopened_as ? 0 : 1);
  }
  EXPECT_EQ(frame->active_slice, 0);
  EXPECT_EQ(minslice, marked.front().slice);
  EXPECT_EQ(maxslice, marked.back().slice);
  // The slice on screen shows its saved line.
  EXPECT_EQ(YellowColumns(0),
            std::vector<int>{static_cast<int>(frame->zoom * marked[0].upper_col)});

  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox());
  EXPECT_EQ(ReadFile(point_file), first);
  // And the marks go on being corrected as usual.
  ASSERT_TRUE(Press('a'));
  EXPECT_EQ(frame->lines[0].upper_col, marked[0].upper_col - 1);
}

constexpr Acquired kSagittal = Acquired::kSagittal, kAxial = Acquired::kAxial,
                   kCoronal = Acquired::kCoronal;

const RoundTripCase kRoundTrips[] = {
    {"ScnSagittal", "scn", nullptr, kSagittal, kSagittal},
    {"ScnAxial", "scn", nullptr, kAxial, kAxial},
    {"ScnCoronal", "scn", nullptr, kCoronal, kCoronal},
    {"AnalyzeSagittal", "analyze", nullptr, kSagittal, kSagittal},
    {"AnalyzeAxial", "analyze", nullptr, kAxial, kAxial},
    {"AnalyzeCoronal", "analyze", nullptr, kCoronal, kCoronal},
    {"NiftiAsked", "nifti", nullptr, kAxial, kAxial},
    {"NiftiStoredAxial", "nifti", kStoredRas, kSagittal, kSagittal},
    {"NiftiStoredCoronal", "nifti", kStoredLsa, kSagittal, kSagittal},
    {"NiftiStoredSagittal", "nifti", kStoredAsr, kSagittal, kSagittal},
    // A point file does not say which answer wrote it, and the question comes back with the last
    // answer preselected, so the keys that chose "Axial" in a new program choose "Coronal" after
    // it. The saved marks are shown through the mapping that wrote them all the same.
    {"AnalyzeAxialReopenedAsCoronal", "analyze", nullptr, kAxial, kCoronal},
    {"ScnCoronalReopenedAsSagittal", "scn", nullptr, kCoronal, kSagittal},
    {"ScnSagittalReopenedAsAxial", "scn", nullptr, kSagittal, kAxial},
};

INSTANTIATE_TEST_SUITE_P(
    Volumes, ResumeRoundTripTest,
    ::testing::Combine(::testing::ValuesIn(kRoundTrips), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<RoundTripCase, bool>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "AfterAnotherVolume" : "AsFirstVolume");
    });

TEST_F(ResumeMarksTest, AFileThatDoesNotFitIsRefusedAndTheOpenGoesOn) {
  // A long name: the reason, which names the point file, is wrapped for the box.
  const std::string volume = WriteScnVolume(
      "head_of_a_volume_with_a_name_as_long_as_some_scanners_give_them_" + std::string(40, 'n'),
      kXSize, kYSize, kZSize);
  // Saved for a volume with more rows: the lower end point lies beyond this one's last row.
  std::ofstream(PointFileName(volume))
      << "2\n0.000000 8.000000 14.000000 \t 23.000000 8.000000 14.000000\n"
         "0.000000 12.000000 14.000000 \t 30.000000 12.000000 14.000000\n";
  const wxString reason = wxString::FromUTF8(
      PointFileName(volume) +
      ":3: the lower point (30, 12, 14) lies outside the volume of 24 x 40 x 30 voxels");
  wxCommandEvent unused;
  wxTEST_DIALOG(
      frame->OpenClick(unused), wxExpectModal<wxFileDialog>(wxString::FromUTF8(volume)),
      ExpectOrientation(Acquired::kSagittal), ExpectSavedMarksQuestion(wxID_YES),
      ExpectMessageBox(
          wxT("Saved Marks Not Shown"),
          WrapForBox(wxT("The saved marks do not fit this volume and are not shown:\n") + reason),
          wxOK | wxICON_EXCLAMATION),
      ExpectRange(kDefaultRange));
  SettleEvents();
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_EQ(number_of_slices, kDefaultRange.number_of_slices);
  for (int i = 0; i < number_of_slices; ++i) EXPECT_EQ(frame->lines[i].upper_col, kStartColumn);
  EXPECT_TRUE(LastLogLine().StartsWith(wxT("Showing slice 0")));
}

TEST_F(ResumeMarksTest, AFolderWithThePointFilesNameIsNoSavedMarking) {
  const std::string volume = WriteScnVolume("head", kXSize, kYSize, kZSize);
  ASSERT_TRUE(std::filesystem::create_directory(PointFileName(volume)));
  // No question about saved marks: straight on to the range dialog.
  OpenVolume(volume, Acquired::kSagittal, kDefaultRange);
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_EQ(number_of_slices, kDefaultRange.number_of_slices);
}

TEST_F(ResumeMarksTest, NoOpensAsBefore) {
  const std::string volume = WriteScnVolume("head", kXSize, kYSize, kZSize);
  std::ofstream(PointFileName(volume))
      << "2\n0.000000 8.000000 3.000000 \t 23.000000 8.000000 4.000000\n"
         "0.000000 12.000000 5.000000 \t 23.000000 12.000000 6.000000\n";
  wxCommandEvent unused;
  wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(wxString::FromUTF8(volume)),
                ExpectOrientation(Acquired::kSagittal), ExpectSavedMarksQuestion(wxID_NO),
                ExpectRange(kDefaultRange));
  SettleEvents();
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_EQ(number_of_slices, kDefaultRange.number_of_slices);
  EXPECT_EQ(frame->lines[0].upper_col, kStartColumn);
}

// The question as a user meets it: the real dialog, answered with a real key from the keyboard.
TEST_F(ResumeMarksTest, EnterShowsTheSavedMarksAndEscapeDoesNot) {
  OpenDefaultVolume();
  MarkSome();
  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox());
  const std::vector<SliceLine> saved = Lines();
  for (const char* key : {"Escape", "Return"}) {
    SCOPED_TRACE(key);
    // Lines moved away from the saved ones.
    for (int i = 0; i < number_of_slices; ++i) frame->lines[i].upper_col = 0;
    // Only a mapped window can take the focus: a search that finds the question before GTK has
    // mapped it fails with an X error, so it is tried again until the key has gone in.
    const std::string answer =
        std::string(
            "(for i in $(seq 100); do xdotool search --onlyvisible --name '^Saved Marks$' ") +
        "windowfocus --sync key --delay 100 " + key + " 2>/dev/null && break; sleep 0.1; done) &";
    ASSERT_EQ(std::system(answer.c_str()), 0);
    const bool shown = frame->ResumeSavedMarks();
    SettleEvents();
    EXPECT_EQ(shown, std::string(key) == "Return");
    EXPECT_EQ(SameLines(Lines(), saved), shown);
  }
}

// G moves every slice's line onto the proposed midline; before it, the lines stay where the
// open put them.
class ProposalGuiTest : public MarkingKeysTest,
                        public ::testing::WithParamInterface<PhantomCase> {};

TEST_P(ProposalGuiTest, GPutsEveryLineWithinAVoxelOfTheKnownMidline) {
  const PhantomCase& c = GetParam();
  const KnownPlane known = ReadKnownPlane(c.name);
  OpenSamplePhantom(c);
  ASSERT_EQ(frame->loaded, 1);
  const double start = frame->lines[0].upper_col;
  for (int i = 0; i < number_of_slices; ++i) EXPECT_EQ(frame->lines[i].lower_col, start);

  ASSERT_TRUE(Press('g'));
  EXPECT_EQ(Status(), "Midline proposed");
  // The log gives the mirror similarity, a phantom's near 1, with two decimals.
  const std::vector<wxString> log = LogLines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_TRUE(log[log.size() - 2].Matches(wxT("Proposal: mirror similarity 0.9?")))
      << log[log.size() - 2];
  EXPECT_EQ(log.back(), wxString::Format(wxT("Proposal: lines of all %d slices moved onto the "
                                             "proposed midline"),
                                         number_of_slices));
  const MarkedVolumeSize size{scn->xsize, scn->ysize, scn->zsize};
  for (const VoxelPoint& p : MarkedVoxels(frame->lines, number_of_slices, orientation, size)) {
    EXPECT_LT(std::fabs(known.a * p.x + known.b * p.y + known.c * p.z - known.d), 1.0)
        << p.x << " " << p.y << " " << p.z;
  }
  // The picture shows the moved line, and the keys go on from there.
  const double proposed = frame->lines[0].upper_col;
  EXPECT_EQ(YellowColumns(0), std::vector<int>{static_cast<int>(frame->zoom * proposed)});
  ASSERT_TRUE(Press('s'));
  EXPECT_EQ(frame->lines[0].upper_col, proposed + 1);

  // The tool does the same, as the tool bar sends its click.
  ASSERT_TRUE(Press('A', wxMOD_NONE, 5));
  wxCommandEvent click(wxEVT_TOOL, MainFrm::ID_PROPOSETOOL);
  click.SetEventObject(frame->WxToolBar1);
  EXPECT_TRUE(frame->WxToolBar1->GetEventHandler()->ProcessEvent(click));
  EXPECT_EQ(frame->lines[0].upper_col, proposed);
}

const PhantomCase kPhantoms[] = {
    {"phantom_sagittal", "scn", Acquired::kSagittal, {10, 117, 8}},
    {"phantom_axial", "hdr", Acquired::kAxial, {8, 71, 6}},
};

INSTANTIATE_TEST_SUITE_P(Phantoms, ProposalGuiTest, ::testing::ValuesIn(kPhantoms),
                         [](const ::testing::TestParamInfo<PhantomCase>& info) {
                           return std::string(info.param.name);
                         });

// On a volume of noise, which shows no head, G says why in the log and the status bar and leaves
// every line where it was.
TEST_F(MarkingKeysTest, GOnAVolumeWithoutAHeadSaysWhyAndMovesNoLine) {
  Scene* noise = CreateScene(kXSize, kYSize, kZSize);
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> uniform(0, 1000);
  for (int i = 0; i < kXSize * kYSize * kZSize; ++i) noise->data[i] = uniform(rng);
  const std::string path = folder + "/noise.scn";
  WriteScene(noise, path.c_str());
  DestroyScene(noise);
  OpenVolume(path, Acquired::kSagittal, kDefaultRange);
  ASSERT_EQ(frame->loaded, 1);
  ASSERT_TRUE(Press('a', wxMOD_NONE, 3));
  const std::vector<SliceLine> before(frame->lines, frame->lines + number_of_slices);
  ASSERT_TRUE(Press('g'));
  EXPECT_EQ(Status(), "No midline found");
  EXPECT_EQ(LastLogLine(),
            "Proposal: no midline found: what stands out from the background is scattered like "
            "noise, not a solid head; the lines are unchanged");
  EXPECT_TRUE(
      SameLines(std::vector<SliceLine>(frame->lines, frame->lines + number_of_slices), before));
}

}  // namespace
