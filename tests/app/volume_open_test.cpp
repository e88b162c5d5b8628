// The whole open of a volume through the real open command: SCN and Analyze files, sagittal,
// axial and coronal, and each way of stopping half-way.
#include <unistd.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/MarkingGlobals.h"
#include "marking/volume/display_window.h"
#include "marking/volume/slice_set.h"
#include "imagecore/intensity.h"
#include "imagecore/scn_file.h"
#include "imagecore/slicing.h"
#include "import/analyze.h"
#include "import/volume_kind.h"
#include "loaded_volume_fixture.h"
#include "tests/import/analyze_pair.h"
#include "tests/marking/open/open_test_support.h"

namespace {

using VolumeOpenTest = LoadedVolumeTest;

struct OpenCase {
  const char* name;
  bool analyze;
  Acquired choice;
  int xsize, ysize, zsize;           // as written
  int marked_x, marked_y, marked_z;  // of the volume in sagittal order
};

TEST_F(VolumeOpenTest, OpensScnAndAnalyzeVolumesAsSagittalAndAxial) {
  const OpenCase cases[] = {
      {"scn sagittal", false, Acquired::kSagittal, 24, 40, 30, 24, 40, 30},
      {"analyze sagittal", true, Acquired::kSagittal, 24, 40, 30, 24, 40, 30},
      {"scn axial", false, Acquired::kAxial, 22, 26, 40, 0, 40, 0},
      {"analyze axial", true, Acquired::kAxial, 22, 26, 40, 0, 40, 0},
      {"scn coronal", false, Acquired::kCoronal, 22, 40, 26, 26, 40, 22},
      {"analyze coronal", true, Acquired::kCoronal, 22, 40, 26, 26, 40, 22},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    frame->LogMemo->Clear();
    const std::string name = std::string("v") + (c.analyze ? "a" : "s");
    const std::string path = c.analyze ? WriteAnalyzeVolume(name, c.xsize, c.ysize, c.zsize)
                                       : WriteScnVolume(name, c.xsize, c.ysize, c.zsize);
    const RangeChoice range = {4, 35, 6};
    OpenVolume(path, c.choice, range);
    ASSERT_EQ(frame->loaded, 1);
    ASSERT_NE(scn, nullptr);
    EXPECT_EQ(static_cast<int>(orientation), static_cast<int>(c.choice));
    EXPECT_EQ(scn->ysize, 40);
    if (c.choice == Acquired::kSagittal) {
      EXPECT_EQ(scn->xsize, c.xsize);
      EXPECT_EQ(scn->zsize, c.zsize);
      // The loader's stretch keeps values already spanning 0..255; the Analyze import stores
      // rows bottom up.
      const int stored_y = c.analyze ? c.ysize - 1 - 7 : 7;
      EXPECT_EQ(MarkedVoxel(scn, 5, 7, 9), VoxelValue(5, stored_y, 9));
    }
    EXPECT_EQ(frame->active_slice, 0);
    EXPECT_EQ(number_of_slices, 6);
    const int ncols = scn->zsize;
    const int nrows = scn->xsize;
    for (int i = 0; i < number_of_slices; ++i) {
      SCOPED_TRACE(i);
      const SliceLine& line = frame->lines[i];
      EXPECT_EQ(line.slice, 4 + static_cast<int>(i * (32.0 / 6)));
      EXPECT_EQ(line.upper_col, ncols / 2 - 1);
      EXPECT_EQ(line.lower_col, ncols / 2 - 1);
      EXPECT_EQ(line.upper_row, 0);
      EXPECT_EQ(line.lower_row, nrows - 1);
      ASSERT_NE(frame->slice_images[i], nullptr);
      EXPECT_EQ(frame->slice_images[i]->ncols, ncols);
      EXPECT_EQ(frame->slice_images[i]->nrows, nrows);
    }
    EXPECT_EQ(frame->robust_max, MarkedRobustMaximum(scn, 0.1));
    const std::vector<wxString> log = LogLines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], wxT("Loaded ") + wxString::FromUTF8(path));
    EXPECT_EQ(log[1], wxString::Format(wxT("Showing slice 0 (%d,%d)"), 2 * ncols, 2 * nrows));
    EXPECT_EQ(frame->WxStatusBar1->GetStatusText(0), wxT("Volume loaded"));
    EXPECT_EQ(frame->SliceNumText->GetLabel(), wxT("Slice 1/6"));
    // The slice number never offers a y outside the volume being marked.
    EXPECT_EQ(frame->WxSpinCtrl1->GetMax(), std::min(c.zsize, scn->ysize) - 1);
    EXPECT_EQ(frame->WxSpinCtrl1->GetValue(), 4);
  }
}

TEST_F(VolumeOpenTest, StoppingAtEachDialogLeavesNothingLoaded) {
  OpenDefaultVolume();
  const std::string path = WriteScnVolume("other", kXSize, kYSize, kZSize);
  wxCommandEvent unused;

  // Cancelling the file dialog: the volume loaded before is already released.
  wxTEST_DIALOG(frame->OpenClick(unused),
                wxExpectModal<wxFileDialog>(wxString::FromUTF8(path), wxID_CANCEL));
  EXPECT_EQ(frame->loaded, 0);
  EXPECT_EQ(scn, nullptr);

  // Cancelling the orientation dialog keeps the volume read, not loaded, until the next open.
  wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                ExpectOrientation(Acquired::kSagittal, wxID_CANCEL));
  EXPECT_EQ(frame->loaded, 0);
  EXPECT_NE(scn, nullptr);

  // Closing the range dialog.
  wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                ExpectOrientation(Acquired::kSagittal), CancelRange());
  EXPECT_EQ(frame->loaded, 0);

  // A file of another type.
  const std::string text = folder + "/notes.txt";
  std::ofstream(text) << "not a volume\n";
  wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(wxString::FromUTF8(text)),
                ExpectMessageBox(wxT("Load Volume Error"),
                                 wxT("Unable to load volume data. Invalid file format!"),
                                 wxOK | wxICON_EXCLAMATION));
  EXPECT_EQ(frame->loaded, 0);
  EXPECT_EQ(scn, nullptr);

  // Whatever came before, the next open loads normally.
  OpenVolume(path, Acquired::kSagittal, kDefaultRange);
  EXPECT_EQ(frame->loaded, 1);
}

TEST_F(VolumeOpenTest, OrientationDialogPreselectsTheLastAcceptedChoice) {
  const std::string path = WriteScnVolume("head", kXSize, kYSize, kZSize);
  std::vector<int> preselected;
  const auto open_as = [&](Acquired choice) {
    wxCommandEvent unused;
    wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)),
                  ExpectOrientation(choice, wxID_OK, &preselected), ExpectRange(kDefaultRange));
  };
  open_as(Acquired::kAxial);
  EXPECT_EQ(orientation, Orientation::kAxial);
  open_as(Acquired::kSagittal);
  EXPECT_EQ(orientation, Orientation::kSagittal);
  open_as(Acquired::kSagittal);
  EXPECT_EQ(preselected, (std::vector<int>{0, 1, 0}));
}

TEST_F(VolumeOpenTest, AnalyzeImportLeavesTheWorkingFolderAndTheTempFolderAlone) {
  const std::string path = WriteAnalyzeVolume("head", kXSize, kYSize, kZSize);
  const std::string user_file = folder + "/tmp.scn";
  const std::string kept = "a file of the user's\n";
  std::ofstream(user_file) << kept;
  const std::vector<std::string> before = ImportTemporaryFiles();

  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  OpenVolume(path, Acquired::kSagittal, kDefaultRange);
  ASSERT_EQ(chdir(previous), 0);

  EXPECT_EQ(frame->loaded, 1);
  std::ifstream in(user_file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
  EXPECT_EQ(ImportTemporaryFiles(), before);
}

TEST_F(VolumeOpenTest, SlicesArePlacedInDoublePrecision) {
  // In the extended format slice 15 of 10..93 in 20 steps lands on 72 instead of 73.
  OpenVolume(WriteScnVolume("head", 24, 100, 30), Acquired::kSagittal, {10, 93, 20});
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_EQ(frame->lines[15].slice, 73);
  EXPECT_EQ(frame->lines[19].slice, 10 + static_cast<int>(19 * 4.2));
}

TEST_F(VolumeOpenTest, SliceNumberStaysInsideTheVolume) {
  // Sagittal with more slices (z) than rows (y): the spin's maximum is ysize - 1, and a value
  // past it is clamped when used.
  OpenVolume(WriteScnVolume("wide", 20, 16, 50), Acquired::kSagittal, {2, 13, 4});
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_EQ(frame->WxSpinCtrl1->GetMax(), 15);
  frame->WxSpinCtrl1->SetRange(0, 1000);  // as if the maximum had been left at zsize - 1
  frame->WxSpinCtrl1->SetValue(49);
  wxSpinEvent changed(wxEVT_SPINCTRL, frame->WxSpinCtrl1->GetId());
  frame->WxSpinCtrl1Updated(changed);
  EXPECT_EQ(frame->lines[0].slice, 15);

  // Axial: the re-sliced volume's y is the z as read. The moved slice is a change to discard.
  OpenVolume(WriteScnVolume("axial", 20, 16, 50), Acquired::kAxial, {2, 13, 4}, wxID_NO);
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_EQ(scn->ysize, 50);
  EXPECT_EQ(frame->WxSpinCtrl1->GetMax(), 49);
}

TEST_F(VolumeOpenTest, OneRowVolumeIsShown) {
  OpenVolume(WriteScnVolume("flat", 1, 12, 9), Acquired::kSagittal, {0, 11, 3});
  ASSERT_EQ(frame->loaded, 1);
  ASSERT_NE(frame->WxStaticBitmap1, nullptr);
  const wxImage shown = frame->WxStaticBitmap1->GetBitmap().ConvertToImage();
  ASSERT_EQ(shown.GetHeight(), 2);
  // A vertical line at the upper column: 9/2 - 1 = 3, at zoom 2.0 column 6.
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(shown.GetRed(6, row), 255);
    EXPECT_EQ(shown.GetGreen(6, row), 255);
    EXPECT_EQ(shown.GetBlue(6, row), 0);
  }
}

}  // namespace

// What the open shows, against the whole-volume chain it replaced (the Analyze conversion to a
// 16-bit SCN file, the SCN reader, LinearStretch3 from 0..MaximumValue3, AxialToSagittal for an
// axial volume, then GetYSlice through the display window and GetSlice for the range dialog):
// the same pixels on the sample volumes and on a small odd-sized volume with negative samples,
// in either orientation, for every contrast and brightness (the pairs of both away from 0 on the
// samples as acquired).
TEST_F(VolumeOpenTest, ShowsTheSamePixelsAsTheWholeVolumeChain) {
  const std::string samples = DORVANE_SAMPLES_DIR;
  AnalyzePair odd;
  odd.dim[1] = 13;
  odd.dim[2] = 7;
  odd.dim[3] = 9;
  for (int i = 0; i < 13 * 7 * 9; ++i) odd.samples.push_back((i * 2311 % 9000) - 1500);
  const std::string odd_path = WriteAnalyzePair(folder, "odd", odd);
  const struct {
    std::string path;
    Acquired choice;
    bool every_window;  // else every contrast at brightness 0 and every brightness at contrast 0
  } cases[] = {
      {samples + "/phantom_sagittal.scn", Acquired::kSagittal, true},
      {samples + "/phantom_axial.hdr", Acquired::kAxial, true},
      {samples + "/phantom_sagittal.scn", Acquired::kAxial, false},
      {samples + "/phantom_axial.hdr", Acquired::kSagittal, false},
      {odd_path, Acquired::kAxial, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + (c.choice == Acquired::kAxial ? " as axial" : " as sagittal"));
    Scene* read = nullptr;
    if (VolumeKindOf(c.path) == VolumeKind::kAnalyze) {
      const std::string converted = folder + "/converted.scn";
      read_analyze(c.path.c_str(), converted.c_str(), 16);
      read = ReadScene(converted.c_str());
    } else {
      read = ReadScene(c.path.c_str());
    }
    Scene* want = ReferenceMarkedScene(read, c.choice == Acquired::kAxial);
    DestroyScene(read);

    Image* preview = nullptr;
    wxCommandEvent unused;
    wxTEST_DIALOG(frame->OpenClick(unused), wxExpectModal<wxFileDialog>(wxString::FromUTF8(c.path)),
                  ExpectOrientation(c.choice),
                  ExpectRange({2, want->ysize - 3, 20}, [&preview](BasicDialog* dlg) {
                    preview = CreateImage(dlg->slice_image->ncols, dlg->slice_image->nrows);
                    std::copy(dlg->slice_image->data,
                              dlg->slice_image->data + preview->ncols * preview->nrows,
                              preview->data);
                  }));
    SettleEvents();
    ASSERT_EQ(frame->loaded, 1);

    Image* cut = GetSlice(want, static_cast<int>(0.45 * want->zsize));
    Image* want_preview = LinearStretch(cut, 0, static_cast<int>(0.9 * MaximumValue(cut)), 0, 255);
    ASSERT_NE(preview, nullptr);
    ExpectSameImage(preview, want_preview);
    DestroyImage(preview);
    DestroyImage(want_preview);
    DestroyImage(cut);

    ASSERT_EQ(frame->robust_max, MaximumValue3_no_outlier(want, 0.1));
    for (int contrast = -5; contrast <= 5; ++contrast) {
      for (int brightness = -5; brightness <= 5; ++brightness) {
        if (!c.every_window && contrast != 0 && brightness != 0) continue;
        frame->ContrastSpin->SetValue(contrast);
        frame->BrightSpin->SetValue(brightness);
        frame->FillSlicesVector();
        const DisplayWindow window = ComputeDisplayWindow(frame->robust_max, contrast, brightness);
        for (int i = 0; i < number_of_slices; ++i) {
          Image* want_slice = StretchedYSlice(want, frame->lines[i].slice, window);
          ExpectSameImage(frame->slice_images[i], want_slice);
          DestroyImage(want_slice);
          if (HasFatalFailure()) return;
        }
      }
    }
    DestroyScene(want);
  }
}
