/*
 * Builds the helpers and the dialog answers of the loaded-volume fixture. The SCN, Analyze and
 * NIfTI writers fill every voxel from VoxelValue and put the file in `folder`. OpenVolume runs
 * OpenClick inside wxTEST_DIALOG, with its expectations listed in the order OpenClick shows the
 * dialogs: the unsaved-marks question when asked for, then the file dialog, the orientation choice
 * and the range dialog. SetUp has to run before any writer, because each writer builds its path
 * from `folder`. ExpectRange leaves its answer in the globals minslice, maxslice and
 * number_of_slices.
 */
#include "loaded_volume_fixture.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/MarkingGlobals.h"
#include "imagecore/scn_file.h"
#include "samples/nifti_writer.h"
#include "tests/import/analyze_pair.h"

std::vector<std::string> ImportTemporaryFiles() {
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(wxFileName::GetTempDir().utf8_string())) {
    const std::string name = entry.path().filename().string();
    // rfind with a start position of 0 only tests a prefix, so this keeps names that begin with
    // "dorvane-import-".
    if (name.rfind("dorvane-import-", 0) == 0) names.push_back(name);
  }
  return names;
}

void PrintTo(const PhantomCase& c, std::ostream* os) {
  *os << c.name;
}

KnownPlane ReadKnownPlane(const std::string& name) {
  KnownPlane p{};
  std::ifstream in(std::string(DORVANE_SAMPLES_DIR) + "/" + name + "_plane.txt");
  in >> p.a >> p.b >> p.c >> p.d;
  return p;
}

int ExpectOrientation::OnInvoked(wxSingleChoiceDialog* dlg) const {
  EXPECT_EQ(dlg->GetTitle(), wxT("Step"));
  // The selection is recorded before SetSelection replaces it, so the collector gets the choice
  // the dialog opened with.
  if (preselected_ != nullptr) preselected_->push_back(dlg->GetSelection());
  // The first three enumerators are the dialog's indices; OpenVolume expects no orientation dialog
  // for kFromHeader, so its -1 does not reach this line.
  dlg->SetSelection(static_cast<int>(choice_));
  return answer_;
}

int ExpectRange::OnInvoked(BasicDialog* dlg) const {
  if (drive_) drive_(dlg);
  minslice = range_.minslice;
  maxslice = range_.maxslice;
  dlg->SlicesSpin->SetValue(range_.number_of_slices);
  // The global takes the spin control's value after SetValue, not range_ directly.
  number_of_slices = dlg->SlicesSpin->GetValue();
  return 0;
}

ExpectMessageBox ExpectLoadError(const std::string& path, const wxString& reason) {
  return ExpectMessageBox(wxT("Load Volume Error"),
                          wxT("Cannot load ") + wxString::FromUTF8(path) + wxT(":\n") + reason,
                          wxOK | wxICON_EXCLAMATION);
}

ExpectMessageBox ExpectSavedBox(std::function<void(wxMessageDialog*)> also) {
  return ExpectMessageBox(wxT("Message"), wxT("File Saved Succesfully"), wxOK | wxICON_INFORMATION,
                          std::move(also));
}

int ExpectSaveQuestion::OnInvoked(wxMessageDialog* dlg) const {
  EXPECT_EQ(dlg->GetCaption(), wxT("Unsaved Marks"));
  const wxString text = dlg->GetMessage();
  // Long paths are wrapped for the box; the question reads the same without the breaks.
  wxString joined = text;
  // Taking out the breaks puts a wrapped path back in one piece, so Contains can find it.
  joined.Replace(wxT("\n"), wxEmptyString);
  const MainFrm* frame = dynamic_cast<MainFrm*>(dlg->GetParent());
  EXPECT_NE(frame, nullptr);
  if (frame != nullptr) {
    EXPECT_TRUE(joined.Contains(wxT("The marks of ") + frame->volume_path)) << text;
  }
  EXPECT_TRUE(text.EndsWith(wxT("Save them ") + before_ + wxT("?"))) << text;
  EXPECT_EQ(dlg->GetMessageDialogStyle() & (wxOK | wxCANCEL | wxYES_NO), wxYES_NO | wxCANCEL);
  // Labels as the toolkit keeps them, with its own mnemonic mark.
  const auto plain = [](wxString label) {
    // Both marks are removed because the toolkit may keep either one in the label.
    label.Replace(wxT("&"), wxEmptyString);
    label.Replace(wxT("_"), wxEmptyString);
    return label;
  };
  EXPECT_EQ(plain(dlg->GetYesLabel()), wxT("Save"));
  EXPECT_EQ(plain(dlg->GetNoLabel()), wxT("Discard"));
  EXPECT_EQ(plain(dlg->GetCancelLabel()), wxT("Cancel"));
  return answer_;
}

int CancelRange::OnInvoked(BasicDialog* WXUNUSED(dlg)) const {
  return wxID_CANCEL;
}

void LoadedVolumeTest::SetUp() {
  MainFrmTest::SetUp();
  folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
}

void LoadedVolumeTest::TearDown() {
  MainFrmTest::TearDown();
  RemoveFolder(folder);
}

int LoadedVolumeTest::VoxelValue(int x, int y, int z) {
  // Every other voxel is below 250 because of the modulo, so this corner is the only 255; for
  // example (1, 2, 3) gives 7 + 6 + 33 = 46.
  if (x == 0 && y == 0 && z == 0) return 255;
  return (x * 7 + y * 3 + z * 11) % 250;
}

std::string LoadedVolumeTest::WriteScnVolume(const std::string& name, int xsize, int ysize,
                                             int zsize) {
  Scene* scene = CreateScene(xsize, ysize, zsize);
  for (int z = 0; z < zsize; ++z)
    for (int y = 0; y < ysize; ++y)
      for (int x = 0; x < xsize; ++x) Voxel(scene, x, y, z) = VoxelValue(x, y, z);
  const std::string path = folder + "/" + name + ".scn";
  WriteScene(scene, path.c_str());
  DestroyScene(scene);
  return path;
}

std::string LoadedVolumeTest::WriteAnalyzeVolume(const std::string& name, int xsize, int ysize,
                                                 int zsize) {
  AnalyzePair pair;
  pair.dim[1] = xsize;
  pair.dim[2] = ysize;
  pair.dim[3] = zsize;
  for (int z = 0; z < zsize; ++z)
    for (int y = 0; y < ysize; ++y)
      for (int x = 0; x < xsize; ++x) pair.samples.push_back(VoxelValue(x, y, z));
  return WriteAnalyzePair(folder, name, pair);
}

std::string LoadedVolumeTest::WriteNiftiVolume(const std::string& name, int xsize, int ysize,
                                               int zsize, const double (*rotation)[3]) {
  NiftiFileContents contents;
  contents.size[0] = xsize;
  contents.size[1] = ysize;
  contents.size[2] = zsize;
  std::vector<double> values;
  for (int z = 0; z < zsize; ++z)
    for (int y = 0; y < ysize; ++y)
      for (int x = 0; x < xsize; ++x) values.push_back(VoxelValue(x, y, z));
  // contents holds only a pointer, so `values` must stay alive until WriteNiftiFile returns.
  contents.values = values.data();
  if (rotation == nullptr) {
    contents.sform_code = 0;
  } else {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) contents.affine[r][c] = rotation[r][c];
  }
  const std::string path = folder + "/" + name + ".nii";
  EXPECT_TRUE(WriteNiftiFile(path, contents)) << path;
  return path;
}

void LoadedVolumeTest::OpenVolume(const std::string& path, Acquired choice,
                                  const RangeChoice& range, int unsaved_answer) {
  wxCommandEvent unused;
  const wxString chosen = wxString::FromUTF8(path);
  // A volume whose header gives the orientation gets no orientation question, and combining it
  // with the unsaved-marks question is not supported here.
  if (choice == Acquired::kFromHeader) {
    ASSERT_EQ(unsaved_answer, wxID_NONE);
    wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(chosen),
                  ExpectRange(range));
  } else if (unsaved_answer == wxID_NONE) {
    wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(chosen),
                  ExpectOrientation(choice), ExpectRange(range));
  } else {
    // The unsaved-marks question comes before the file dialog, so its expectation is listed first.
    wxTEST_DIALOG(frame->OpenClick(unused),
                  ExpectSaveQuestion(unsaved_answer, wxT("before opening another volume")),
                  wxExpectModal<wxFileDialog>(chosen), ExpectOrientation(choice),
                  ExpectRange(range));
  }
  // Runs the events left over from OpenClick before the test looks at the frame.
  SettleEvents();
}

void LoadedVolumeTest::OpenDefaultVolume() {
  OpenVolume(WriteScnVolume("head", kXSize, kYSize, kZSize), Acquired::kSagittal, kDefaultRange);
  ASSERT_EQ(frame->loaded, 1);
}

void LoadedVolumeTest::OpenSamplePhantom(const PhantomCase& c) {
  const std::string samples = DORVANE_SAMPLES_DIR;
  // An Analyze volume's image file goes along with its header.
  for (const char* ext : {c.extension, "img"}) {
    std::ifstream from(samples + "/" + c.name + "." + ext, std::ios::binary);
    // A sample without an .img file, such as an SCN, skips that extension instead of writing an
    // empty copy.
    if (!from) continue;
    std::ofstream(folder + "/" + c.name + "." + ext, std::ios::binary) << from.rdbuf();
  }
  OpenVolume(folder + "/" + c.name + "." + c.extension, c.acquired, c.range);
}
