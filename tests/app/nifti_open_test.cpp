// Opening NIfTI volumes through the real open command, the command line's path and a drop: the
// header's orientation instead of the question, the log, the point file's name and voxels, and
// every damaged copy refused in its box with the program running on.
#include <wx/dnd.h>
#include <wx/filedlg.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/MarkingGlobals.h"
#include "marking/points/point_file.h"
#include "loaded_volume_fixture.h"
#include "samples/nifti_writer.h"

namespace {

class NiftiOpenTest : public LoadedVolumeTest {
 protected:
  // Within the 16 (axial) or 24 (coronal) slices of the volumes written here.
  static constexpr RangeChoice kRange = {2, 13, 5};

  // A 20 x 24 x 16 volume (x fastest) of distinct values 0..255, stored x to the right, y to the
  // front, z up unless `affine` says otherwise.
  std::string WriteNifti(const std::string& name, NiftiFileContents contents) {
    contents.size[0] = 20;
    contents.size[1] = 24;
    contents.size[2] = 16;
    values_.assign(static_cast<size_t>(20) * 24 * 16 * contents.size[3], 0.0);
    for (size_t i = 0; i < values_.size(); ++i) values_[i] = static_cast<double>((i * 37) % 256);
    values_[0] = 255;
    contents.values = values_.data();
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(WriteNiftiFile(path, contents));
    return path;
  }

  // Opens through the file dialog; only the range dialog is expected after it.
  void OpenWithoutQuestion(const std::string& path) {
    wxCommandEvent unused;
    wxTEST_DIALOG(frame->OpenClick(unused),
                  wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                  ExpectRange(kRange));
    SettleEvents();
  }

  std::vector<double> values_;
};

TEST_F(NiftiOpenTest, HeaderOrientationReplacesTheQuestionAndTheLogSaysWhatWasFound) {
  struct Case {
    const char* name;
    double affine[3][4];
    int volumes;
    std::vector<wxString> log_after_loaded;
  };
  const double t = 12.0 * 3.14159265358979323846 / 180.0;
  const Case cases[] = {
      {"las.nii.gz", {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 1,
       {wxT("Orientation from the header: LAS (axial)")}},
      {"series.nii", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 3,
       {wxT("4-D volume: showing volume 1 of 3"), wxT("Orientation from the header: RAS (axial)")}},
      {"coronal.nii", {{-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}}, 1,
       {wxT("Orientation from the header: LSA (coronal)")}},
      {"tilted.nii.gz",
       {{1, 0, 0, 0}, {0, std::cos(t), -std::sin(t), 0}, {0, std::sin(t), std::cos(t), 0}}, 1,
       {wxT("Orientation from the header: RAS (axial), oblique by 12.0 degrees")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame->LogMemo->Clear();
    NiftiFileContents contents;
    contents.size[3] = c.volumes;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 4; ++k) contents.affine[r][k] = c.affine[r][k];
    const std::string path = WriteNifti(c.name, contents);
    OpenWithoutQuestion(path);
    ASSERT_EQ(frame->loaded, 1);
    const std::vector<wxString> log = LogLines();
    ASSERT_EQ(log.size(), c.log_after_loaded.size() + 2);
    EXPECT_EQ(log[0], wxT("Loaded ") + wxString::FromUTF8(path));
    for (size_t i = 0; i < c.log_after_loaded.size(); ++i) EXPECT_EQ(log[i + 1], c.log_after_loaded[i]);
    EXPECT_TRUE(log.back().StartsWith(wxT("Showing slice 0")));
    // The marked slices are axial sections, columns left to right: for the axial cases 20 columns
    // and 24 rows.
    if (std::string(c.name) != "coronal.nii") {
      EXPECT_EQ(scn->zsize, 20);
      EXPECT_EQ(scn->xsize, 24);
      EXPECT_EQ(scn->ysize, 16);
    } else {
      EXPECT_EQ(scn->zsize, 20);  // columns along x
      EXPECT_EQ(scn->xsize, 16);  // rows along z (front to back)
      EXPECT_EQ(scn->ysize, 24);  // slices along y (top down)
    }
  }
}

TEST_F(NiftiOpenTest, WithoutOrientationCodesTheQuestionIsAsked) {
  NiftiFileContents contents;
  contents.sform_code = 0;
  contents.qform_code = 0;
  const std::string path = WriteNifti("plain.nii", contents);
  OpenVolume(path, Acquired::kAxial, kRange);
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_EQ(LogLines().size(), 2u);  // Loaded, Showing: nothing from the header
}

// With the orientation from the header, L, R, A and P stand just outside the picture's left,
// right, top and bottom edges; a volume whose orientation was only asked for shows none.
TEST_F(NiftiOpenTest, OrientationLettersStandAtThePictureEdgesWhenTheHeaderKnows) {
  OpenWithoutQuestion(WriteNifti("las.nii.gz", NiftiFileContents()));
  ASSERT_EQ(frame->loaded, 1);
  const wxRect picture = frame->WxStaticBitmap1->GetRect();
  const wxString want[] = {wxT("L"), wxT("R"), wxT("A"), wxT("P")};
  for (int edge = 0; edge < 4; ++edge) {
    wxStaticText* letter = frame->orientation_letters[edge];
    ASSERT_NE(letter, nullptr);
    EXPECT_TRUE(letter->IsShown());
    EXPECT_EQ(letter->GetLabel(), want[edge]);
  }
  const wxRect l = frame->orientation_letters[0]->GetRect();
  const wxRect r = frame->orientation_letters[1]->GetRect();
  const wxRect a = frame->orientation_letters[2]->GetRect();
  const wxRect p = frame->orientation_letters[3]->GetRect();
  EXPECT_LT(l.GetRight(), picture.GetLeft());
  EXPECT_GT(r.GetLeft(), picture.GetRight());
  EXPECT_LT(a.GetBottom(), picture.GetTop());
  EXPECT_GT(p.GetTop(), picture.GetBottom());
  // Beside the middle of their edge.
  EXPECT_NEAR(l.y + l.height / 2, picture.y + picture.height / 2, 1);
  EXPECT_NEAR(a.x + a.width / 2, picture.x + picture.width / 2, 1);

  NiftiFileContents no_codes;
  no_codes.sform_code = 0;
  no_codes.qform_code = 0;
  OpenVolume(WriteNifti("plain.nii", no_codes), Acquired::kAxial, kRange);
  ASSERT_EQ(frame->loaded, 1);
  for (wxStaticText* letter : frame->orientation_letters) EXPECT_FALSE(letter->IsShown());
}

// The point file of head.nii.gz is head_msp.txt, with the stored voxels of the marks: here LAS,
// so column c of the picture is stored x = 19 - c, row r is stored y = 23 - r, slice s is z 15 - s.
TEST_F(NiftiOpenTest, PointFileTakesTheWholeExtensionOffAndHoldsStoredVoxels) {
  NiftiFileContents contents;
  contents.affine[0][0] = -1;
  const std::string path = WriteNifti("head.nii.gz", contents);
  OpenWithoutQuestion(path);
  ASSERT_EQ(frame->loaded, 1);
  wxTEST_DIALOG(frame->SaveMSP(), ExpectSavedBox());
  std::ifstream in(folder + "/head_msp.txt");
  ASSERT_TRUE(in.good());
  int count = 0;
  in >> count;
  ASSERT_EQ(count, kRange.number_of_slices);
  const SliceLine& first = frame->lines[0];
  double ux, uy, uz, lx, ly, lz;
  in >> ux >> uy >> uz >> lx >> ly >> lz;
  EXPECT_EQ(ux, 19 - first.upper_col);
  EXPECT_EQ(uy, 23 - first.upper_row);
  EXPECT_EQ(uz, 15 - first.slice);
  EXPECT_EQ(lx, 19 - first.lower_col);
  EXPECT_EQ(ly, 23 - first.lower_row);
  EXPECT_EQ(lz, 15 - first.slice);
  EXPECT_FALSE(std::ifstream(folder + "/head.ni_msp.txt").good());
}

std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(NiftiOpenTest, DamagedCopiesAreRefusedInTheBoxAndTheProgramRunsOn) {
  const std::string good = WriteNifti("good.nii", NiftiFileContents{});
  const std::string good_gz = WriteNifti("good.nii.gz", NiftiFileContents{});
  const std::string pair = WriteNifti("pair.hdr", NiftiFileContents{});
  const std::vector<char> nii = ReadBytes(good), gz = ReadBytes(good_gz);

  struct Case {
    std::string file;
    std::vector<char> bytes;
    wxString message;
  };
  std::vector<Case> cases;
  const std::string cut = folder + "/cut.nii";
  cases.push_back({cut, std::vector<char>(nii.begin(), nii.end() - 10),
                   wxString::FromUTF8(cut) + wxT(" is shorter than its header says (15702 of 15712 bytes)")});
  const std::string bad_gz = folder + "/cut.nii.gz";
  cases.push_back({bad_gz, std::vector<char>(gz.begin(), gz.begin() + gz.size() / 2),
                   wxT("The gzip stream of ") + wxString::FromUTF8(bad_gz) +
                       wxT(" is broken (unexpected end of file)")});
  std::vector<char> zero_dim = nii;
  zero_dim[44] = zero_dim[45] = 0;  // dim[2]
  const std::string bad_dims = folder + "/dims.nii";
  cases.push_back({bad_dims, zero_dim,
                   wxString::FromUTF8(bad_dims) +
                       wxT(" has a dimension below 1 in its header (dimension 2 is 0)")});
  std::vector<char> complex = nii;
  complex[70] = 32;  // complex, 64 bits
  const std::string complex_path = folder + "/complex.nii";
  cases.push_back({complex_path, complex,
                   wxString::FromUTF8(complex_path) +
                       wxT(" holds complex data, which cannot be shown as a grey volume")});
  cases.push_back({pair, {}, wxT("The image file of ") + wxString::FromUTF8(pair) +
                                 wxT(" is missing (") + wxString::FromUTF8(folder) +
                                 wxT("/pair.img)")});
  std::remove((folder + "/pair.img").c_str());

  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (!c.bytes.empty()) WriteBytes(c.file, c.bytes);
    wxCommandEvent unused;
    wxTEST_DIALOG(frame->OpenClick(unused),
                  wxExpectModal<wxFileDialog>(wxString::FromUTF8(c.file)),
                  ExpectLoadError(c.file, c.message));
    EXPECT_EQ(frame->loaded, 0);
    EXPECT_EQ(scn, nullptr);
  }
  // The program runs on: the intact file opens.
  OpenWithoutQuestion(good);
  EXPECT_EQ(frame->loaded, 1);
}

// A file dropped on the window opens as a chosen one does, once the drop has finished.
TEST_F(NiftiOpenTest, DroppedFileOpens) {
  const std::string path = WriteNifti("dropped.nii", NiftiFileContents{});
  wxDropTarget* target = frame->GetDropTarget();
  ASSERT_NE(target, nullptr);
  wxArrayString files;
  files.Add(wxString::FromUTF8(path));
  wxTEST_DIALOG(
      {
        ASSERT_TRUE(static_cast<wxFileDropTarget*>(target)->OnDropFiles(0, 0, files));
        EXPECT_EQ(frame->loaded, 0);  // not inside the drop
        wxYield();
      },
      ExpectRange(kRange));
  EXPECT_EQ(frame->loaded, 1);
  EXPECT_EQ(frame->volume_path, wxString::FromUTF8(path));
}

}  // namespace
