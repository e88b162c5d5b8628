#pragma once
// A main window with a small volume opened through the real open command: the file dialog, the
// orientation choice and the range dialog are answered by expectations instead of being shown.
// Tests of marking, display and saving derive from LoadedVolumeTest.
#include <wx/choicdlg.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/BasicDialog.h"
#include "main_frame_fixture.h"

// The orientation dialog's choices, by index; kFromHeader for a volume whose header gives the
// orientation, so that no question comes.
enum class Acquired { kSagittal = 0, kAxial = 1, kCoronal = 2, kFromHeader = -1 };

// What the range dialog is made to answer.
struct RangeChoice {
  int minslice;
  int maxslice;
  int number_of_slices;  // 2..20
};

// A sample phantom, made with a known midline plane, and how it is opened.
struct PhantomCase {
  const char* name;  // file name in the samples folder, without extension
  const char* extension;
  Acquired acquired;
  RangeChoice range;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const PhantomCase& c, std::ostream* os);

// The midline plane a sample phantom was made with.
struct KnownPlane {
  double a, b, c, d;  // a*x + b*y + c*z = d in the point file's coordinates
};

// The known plane of the sample phantom `name`, from the samples folder.
KnownPlane ReadKnownPlane(const std::string& name);

// Answers the orientation dialog: checks its texts, selects `choice`, returns OK (or Cancel).
class ExpectOrientation : public wxExpectModalBase<wxSingleChoiceDialog, ExpectOrientation> {
 public:
  // `preselected`, when given, collects the choice the dialog came with.
  explicit ExpectOrientation(Acquired choice, int answer = wxID_OK,
                             std::vector<int>* preselected = nullptr)
      : choice_(choice), answer_(answer), preselected_(preselected) {}

 protected:
  int OnInvoked(wxSingleChoiceDialog* dlg) const override;

 private:
  Acquired choice_;
  int answer_;
  std::vector<int>* preselected_;
};

// Answers the range dialog, which is built for real but not run: stores `range` in the globals
// and the dialog's spin control and returns 0, as the dialog's final Enter would. `drive`, when
// given, runs first on the built dialog (for example to send it keys through its OnChar).
class ExpectRange : public wxExpectModalBase<BasicDialog, ExpectRange> {
 public:
  explicit ExpectRange(RangeChoice range, std::function<void(BasicDialog*)> drive = nullptr)
      : range_(range), drive_(std::move(drive)) {}

 protected:
  int OnInvoked(BasicDialog* dlg) const override;

 private:
  RangeChoice range_;
  std::function<void(BasicDialog*)> drive_;
};

// Closes the range dialog without a choice, as its close box does.
class CancelRange : public wxExpectModalBase<BasicDialog, CancelRange> {
 protected:
  int OnInvoked(BasicDialog* dlg) const override;
};

// The names of the Analyze import's temporary files now in the system's temporary folder.
std::vector<std::string> ImportTemporaryFiles();

// Answers with OK the box that refuses to load the volume at `path` for the reader's `reason`.
ExpectMessageBox ExpectLoadError(const std::string& path, const wxString& reason);

// Answers the box that reports a saved point file with OK; `also` may check more.
ExpectMessageBox ExpectSavedBox(std::function<void(wxMessageDialog*)> also = nullptr);

// Answers the question about unsaved marks with `answer`: wxID_YES saves, wxID_NO discards,
// wxID_CANCEL stays. Checks its caption, its buttons and that it names the volume and `before`.
class ExpectSaveQuestion : public wxExpectModalBase<wxMessageDialog, ExpectSaveQuestion> {
 public:
  ExpectSaveQuestion(int answer, const wxString& before) : answer_(answer), before_(before) {}

 protected:
  int OnInvoked(wxMessageDialog* dlg) const override;

 private:
  int answer_;
  wxString before_;
};

class LoadedVolumeTest : public MainFrmTest {
 protected:
  // The default volume: SCN, sagittal order, 24 rows (x) by 40 y by 30 columns (z).
  static constexpr int kXSize = 24;
  static constexpr int kYSize = 40;
  static constexpr int kZSize = 30;
  static constexpr RangeChoice kDefaultRange = {8, 31, 5};

  void SetUp() override;
  void TearDown() override;

  // The voxel (x, y, z) of every volume written here: 0..255 with 255 present, so that the
  // loader's stretch to 0..255 keeps each value.
  static int VoxelValue(int x, int y, int z);

  // Writes a volume of these sizes into the test's folder; returns its path.
  std::string WriteScnVolume(const std::string& name, int xsize, int ysize, int zsize);
  std::string WriteAnalyzeVolume(const std::string& name, int xsize, int ysize, int zsize);
  // A NIfTI-1 .nii whose stored axes i, j, k point along the columns of `rotation` in the
  // scanner's x (right), y (front) and z (up); null writes no orientation codes, so the question
  // is asked.
  std::string WriteNiftiVolume(const std::string& name, int xsize, int ysize, int zsize,
                               const double (*rotation)[3]);

  // Runs OpenClick with every dialog answered; checks that each dialog came and was answered.
  // With `unsaved_answer` other than wxID_NONE the question about unsaved marks comes first and
  // gets that answer.
  void OpenVolume(const std::string& path, Acquired choice, const RangeChoice& range,
                  int unsaved_answer = wxID_NONE);
  // Writes and opens the default volume as sagittal with kDefaultRange; asserts it is loaded.
  void OpenDefaultVolume();
  // Copies the sample phantom's files into the test's folder, where its point file will be
  // written, and opens it as the case says.
  void OpenSamplePhantom(const PhantomCase& c);

  std::string folder;  // a fresh folder of this test, removed afterwards
};
