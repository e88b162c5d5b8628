// The slice view of an opened volume: the slices' pixels through the contrast and brightness
// window, the slice and zoom buttons, the line drawn on the picture read back from the screen's
// bitmap, where the picture sits in the view, and the slice number control.
#include <cmath>

#include "app/MarkingGlobals.h"
#include "loaded_volume_fixture.h"

namespace {

class SliceDisplayTest : public LoadedVolumeTest {
 protected:
  // The picture on screen, read back.
  wxImage Shown() const { return frame->WxStaticBitmap1->GetBitmap().ConvertToImage(); }

  static bool IsYellow(const wxImage& image, int col, int row) {
    return image.GetRed(col, row) == 255 && image.GetGreen(col, row) == 255 &&
           image.GetBlue(col, row) == 0;
  }

  // The grey a voxel takes for this reference intensity, contrast and brightness, worked out
  // from the window's definition: black up to f1, white from f2, a straight ramp between.
  static int ExpectedGrey(int voxel, int robust_max, int contrast, int brightness) {
    const int f1 = (1 + contrast) * robust_max / 20;
    const int f2 = (8 - brightness) * robust_max / 10;
    if (f2 <= f1) return voxel < f1 ? 0 : 255;
    if (voxel <= f1) return 0;
    if (voxel >= f2) return 255;
    return static_cast<int>(255.0 * (voxel - f1) / (f2 - f1));
  }

  // A click of `button` as the toolkit delivers it: from the button up to the frame's table.
  void Click(wxWindow* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
    SettleEvents();
  }

  // A new value of `spin` and its event, delivered the same way.
  void SetSpin(wxSpinCtrl* spin, int value) {
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
    event.SetEventObject(spin);
    event.SetPosition(value);
    spin->GetEventHandler()->ProcessEvent(event);
    SettleEvents();
  }
};

TEST_F(SliceDisplayTest, SlicePixelsFollowContrastAndBrightness) {
  OpenDefaultVolume();
  const struct {
    int contrast, brightness;
  } windows[] = {{0, 0}, {-5, 0}, {5, 5}, {3, -2}, {-5, -5}};
  for (const auto& w : windows) {
    SCOPED_TRACE(testing::Message() << "contrast " << w.contrast << " brightness " << w.brightness);
    SetSpin(frame->ContrastSpin, w.contrast);
    SetSpin(frame->BrightSpin, w.brightness);
    for (int i = 0; i < number_of_slices; ++i) {
      const Image* slice = frame->slice_images[i];
      const int y = frame->lines[i].slice;
      int mismatches = 0;
      for (int x = 0; x < kXSize; ++x)
        for (int z = 0; z < kZSize; ++z)
          mismatches +=
              slice->data[z + slice->row_offset[x]] !=
              ExpectedGrey(VoxelValue(x, y, z), frame->robust_max, w.contrast, w.brightness);
      EXPECT_EQ(mismatches, 0) << "slice " << i;
    }
    // The picture on screen (zoom 2.0) carries the active slice's grey off the line.
    const wxImage shown = Shown();
    const int grey = ExpectedGrey(VoxelValue(3, frame->lines[0].slice, 2), frame->robust_max,
                                  w.contrast, w.brightness);
    EXPECT_EQ(shown.GetRed(2 * 2, 2 * 3), grey);
    EXPECT_EQ(shown.GetBlue(2 * 2, 2 * 3), grey);
  }
}

TEST_F(SliceDisplayTest, SliceButtonsStopAtTheEnds) {
  OpenDefaultVolume();
  const int lines_before = frame->LogMemo->GetNumberOfLines();
  Click(frame->PrevButton);
  EXPECT_EQ(frame->active_slice, 0);
  EXPECT_EQ(frame->LogMemo->GetNumberOfLines(), lines_before);

  for (int i = 1; i < number_of_slices; ++i) Click(frame->NextButton);
  EXPECT_EQ(frame->active_slice, number_of_slices - 1);
  EXPECT_EQ(frame->SliceNumText->GetLabel(), wxT("Slice 5/5"));
  EXPECT_EQ(frame->WxSpinCtrl1->GetValue(), frame->lines[4].slice);
  const int lines_at_end = frame->LogMemo->GetNumberOfLines();
  Click(frame->NextButton);
  EXPECT_EQ(frame->active_slice, number_of_slices - 1);
  EXPECT_EQ(frame->LogMemo->GetNumberOfLines(), lines_at_end);
  EXPECT_EQ(frame->LogMemo->GetLineText(lines_at_end - 2), wxT("Showing slice 4 (60,48)"));
}

TEST_F(SliceDisplayTest, ZoomChosenWithNothingLoadedAppliesToTheNextVolume) {
  Click(frame->WxButton2);
  EXPECT_EQ(frame->zoom, 1.5);
  EXPECT_EQ(frame->WxStaticBitmap1, nullptr);
  EXPECT_TRUE(frame->LogMemo->IsEmpty());

  OpenDefaultVolume();
  EXPECT_EQ(frame->zoomed_image->ncols, 45);
  EXPECT_EQ(frame->zoomed_image->nrows, 36);
  EXPECT_EQ(frame->LogMemo->GetLineText(1), wxT("Showing slice 0 (45,36)"));
  EXPECT_EQ(frame->WxStaticBitmap1->GetSize(), wxSize(45, 36));
}

TEST_F(SliceDisplayTest, LineColumnsOnScreenFollowTheRounding) {
  OpenDefaultVolume();
  SliceLine& line = frame->lines[0];
  line.upper_col = 5;
  line.lower_col = 20;
  line.upper_row = 0;
  line.lower_row = 17;  // the line goes on past its lower end point, along its slope
  const struct {
    wxButton* button;
    double zoom;
  } zooms[] = {{frame->WxButton1, 1.0}, {frame->WxButton3, 2.0}};
  for (const auto& z : zooms) {
    SCOPED_TRACE(z.zoom);
    Click(z.button);
    const wxImage shown = Shown();
    ASSERT_EQ(shown.GetWidth(), static_cast<int>(kZSize * z.zoom));
    ASSERT_EQ(shown.GetHeight(), static_cast<int>(kXSize * z.zoom));
    for (int row = 0; row < shown.GetHeight(); ++row) {
      const double zc = z.zoom * line.upper_col;
      const double expected =
          std::trunc(zc + row * (z.zoom * line.lower_col - zc) / (z.zoom * line.lower_row) + 0.5);
      std::vector<int> yellow;
      for (int col = 0; col < shown.GetWidth(); ++col)
        if (IsYellow(shown, col, row)) yellow.push_back(col);
      if (expected >= shown.GetWidth()) {
        EXPECT_TRUE(yellow.empty()) << "row " << row;
      } else {
        EXPECT_EQ(yellow, std::vector<int>{static_cast<int>(expected)}) << "row " << row;
      }
    }
  }
}

TEST_F(SliceDisplayTest, PictureIsCentredInTheViewAndOnlyThePictureIsSwapped) {
  OpenDefaultVolume();
  wxStaticBitmap* const view = frame->WxStaticBitmap1;
  const struct {
    wxButton* button;
    int w, h;
  } zooms[] = {{frame->WxButton1, 30, 24}, {frame->WxButton2, 45, 36}, {frame->WxButton3, 60, 48}};
  for (const auto& z : zooms) {
    SCOPED_TRACE(z.w);
    Click(z.button);
    EXPECT_EQ(frame->WxStaticBitmap1, view);
    EXPECT_EQ(view->GetParent(), frame->WxScrolledWindow1);
    EXPECT_EQ(view->GetPosition(), wxPoint((535 - z.w) / 2, (525 - z.h) / 2));
    EXPECT_EQ(view->GetSize(), wxSize(z.w, z.h));
    EXPECT_EQ(view->GetBitmap().GetWidth(), z.w);
  }

  // A picture larger than the view shows its middle.
  OpenVolume(WriteScnVolume("large", 300, 4, 300), Acquired::kSagittal, {0, 3, 2});
  ASSERT_EQ(frame->loaded, 1);
  EXPECT_EQ(view->GetPosition(), wxPoint(-32, -37));
  EXPECT_EQ(view->GetSize(), wxSize(600, 600));
}

TEST_F(SliceDisplayTest, SliceNumberMovesOnlyTheActiveLine) {
  OpenDefaultVolume();
  Click(frame->NextButton);
  Click(frame->NextButton);
  SliceLine before[5];
  std::copy(frame->lines, frame->lines + 5, before);
  frame->lines[2].upper_col = 3;  // end points stay where the user put them

  SetSpin(frame->WxSpinCtrl1, 25);
  EXPECT_EQ(frame->lines[2].slice, 25);
  EXPECT_EQ(frame->lines[2].upper_col, 3);
  EXPECT_EQ(frame->lines[2].lower_col, before[2].lower_col);
  for (int i : {0, 1, 3, 4}) EXPECT_EQ(frame->lines[i].slice, before[i].slice) << i;
  EXPECT_EQ(frame->active_slice, 2);
  const Image* shown = frame->slice_images[2];
  EXPECT_EQ(shown->data[9 + shown->row_offset[5]],
            ExpectedGrey(VoxelValue(5, 25, 9), frame->robust_max, 0, 0));
}

TEST_F(SliceDisplayTest, SpinsDoNothingWhileNothingIsLoaded) {
  SetSpin(frame->ContrastSpin, 2);
  SetSpin(frame->WxSpinCtrl1, 7);
  EXPECT_EQ(frame->WxStaticBitmap1, nullptr);
  EXPECT_TRUE(frame->LogMemo->IsEmpty());
  // The contrast chosen stays and is used by the next open.
  OpenDefaultVolume();
  EXPECT_EQ(frame->slice_images[0]->data[0],
            ExpectedGrey(VoxelValue(0, frame->lines[0].slice, 0), frame->robust_max, 2, 0));
}

}  // namespace
