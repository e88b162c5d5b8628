// Saved marks shown again when their volume is opened, and the automatic proposal, through the
// real open command and real keys: the round trip to the same bytes for each orientation, a file
// that does not fit, the question answered by Enter and Escape, and G on the sample phantoms.
#include <wx/filedlg.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "app/MarkingGlobals.h"
#include "app/MessageBox.h"
#include "marking/points/point_file.h"
#include "marking_keys_fixture.h"

namespace {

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

struct RoundTripCase {
  const char* name;
  bool analyze;  // written as an Analyze pair (else SCN)
  Acquired acquired;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.name;
}

class ResumeRoundTripTest : public ResumeMarksTest,
                            public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(ResumeRoundTripTest, MarkSaveReopenAndSaveAgainGivesTheSameFile) {
  const RoundTripCase& c = GetParam();
  const std::string volume = c.analyze ? WriteAnalyzeVolume("head", kXSize, kYSize, kZSize)
                                       : WriteScnVolume("head", kXSize, kYSize, kZSize);
  OpenVolume(volume, c.acquired, kDefaultRange);
  ASSERT_EQ(frame->loaded, 1);
  MarkSome();
  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox());
  const std::string point_file = PointFileName(volume);
  const std::string first = ReadFile(point_file);
  ASSERT_FALSE(first.empty());
  const std::vector<SliceLine> marked = Lines();

  OpenWithSavedMarks(volume, c.acquired);
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_TRUE(SameLines(Lines(), marked));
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

const RoundTripCase kRoundTrips[] = {
    {"Sagittal", false, Acquired::kSagittal},
    {"Axial", true, Acquired::kAxial},
};

INSTANTIATE_TEST_SUITE_P(Orientations, ResumeRoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                           return std::string(info.param.name);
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

}  // namespace
