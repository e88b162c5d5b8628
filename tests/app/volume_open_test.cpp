// The whole open of a volume through the real open command: SCN and Analyze files, sagittal and
// axial, and each way of stopping half-way.
#include <unistd.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/MarkingGlobals.h"
#include "imagecore/intensity.h"
#include "imagecore/slicing.h"
#include "loaded_volume_fixture.h"

namespace {

class VolumeOpenTest : public LoadedVolumeTest {
 protected:
  // The log's lines, without the empty one after the last line feed.
  std::vector<wxString> LogLines() const {
    std::vector<wxString> lines;
    for (int i = 0; i < frame->LogMemo->GetNumberOfLines(); ++i) {
      const wxString line = frame->LogMemo->GetLineText(i);
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
};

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
    EXPECT_EQ(orientation, static_cast<int>(c.choice));
    EXPECT_EQ(scn->ysize, 40);
    if (c.choice == Acquired::kSagittal) {
      EXPECT_EQ(scn->xsize, c.xsize);
      EXPECT_EQ(scn->zsize, c.zsize);
      // The loader's stretch keeps values already spanning 0..255; the Analyze import stores
      // rows bottom up.
      const int stored_y = c.analyze ? c.ysize - 1 - 7 : 7;
      EXPECT_EQ(Voxel(scn, 5, 7, 9), VoxelValue(5, stored_y, 9));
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
    EXPECT_EQ(frame->robust_max, MaximumValue3_no_outlier(scn, 0.1));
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

}  // namespace
