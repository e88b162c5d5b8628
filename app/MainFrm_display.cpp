/*
 * Turns the loaded volume into the picture on screen. FillSlicesVector renders every marked slice
 * through the contrast and brightness window into slice_images. ScaleActiveSlice makes a zoomed
 * copy of the active one in zoomed_image. UpdateLine paints that copy, with the slice's line and
 * optionally the fitted plane's line, into a bitmap control that persists. ChangeActiveSlice runs
 * scale then draw, so a change of zoom, window or slice number goes through it to reach the
 * screen.
 */
#include <wx/image.h>

#include "app/ControlFont.h"
#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "marking/volume/display_window.h"
#include "marking/lines/fitted_plane_line.h"
#include "marking/volume/line_picture.h"
#include "marking/volume/slice_set.h"
#include "marking/window/fit_zoom.h"
#include "imagecore/slicing.h"

void MainFrm::FillSlicesVector() {
  // Built from the volume's robust maximum and both spin values, so any change to either spin
  // re-renders every slice.
  const DisplayWindow window =
      ComputeDisplayWindow(robust_max, ContrastSpin->GetValue(), BrightSpin->GetValue());
  FillSliceImages(scn, lines, number_of_slices, window, slice_images);
}

void MainFrm::ChangeActiveSlice(int i) {
  if (!loaded) return;
  active_slice = i;
  SliceNumText->SetLabel(wxString::Format(wxT("Slice %d/%d"), i + 1, number_of_slices));
  // The spin shows which volume slice this marked slice shows, not its position in the list.
  WxSpinCtrl1->SetValue(lines[i].slice);
  ScaleActiveSlice();
  LogMemo->AppendText(wxString::Format(wxT("Showing slice %d (%d,%d)\n"), i, zoomed_image->ncols,
                                       zoomed_image->nrows));
  UpdateLine();
}

void MainFrm::ScaleActiveSlice() {
  const Image* slice = slice_images[active_slice];
  // With fitting on, the zoom follows the view's current size on every call. A zoom set by SetZoom
  // stays as it is.
  if (fit_zoom) {
    const wxSize view = WxScrolledWindow1->GetSize();
    zoom = FitZoom(slice->ncols, slice->nrows, view.x, view.y);
  }
  DestroyImage(zoomed_image);
  zoomed_image = Scale(slice, static_cast<float>(zoom), static_cast<float>(zoom));
}

// The view keeps its scrolled window and bitmap control and only swaps the picture, so that a
// redraw on every key press does not flicker.
void MainFrm::UpdateLine() {
  if (!loaded) return;
  const int w = zoomed_image->ncols;
  const int h = zoomed_image->nrows;
  // wxImage releases the buffer with free(), as the image core's arrays are released.
  unsigned char* rgb = AllocUCharArray(w * h * 3);
  SliceLine plane_line;
  const bool draw_plane =
      show_plane && FittedPlaneLine(lines, number_of_slices, active_slice, &plane_line);
  RenderLinePicture(zoomed_image, lines[active_slice], zoom, rgb,
                    draw_plane ? &plane_line : nullptr);
  const wxImage picture(w, h, rgb, false);  // takes the buffer

  const wxSize view = WxScrolledWindow1->GetSize();
  const ViewPosition pos = PictureViewPosition(w, h, view.x, view.y);
  // Created on the first draw only, so the mouse handlers are bound once.
  if (WxStaticBitmap1 == nullptr) {
    WxStaticBitmap1 =
        new wxStaticBitmap(WxScrolledWindow1, wxID_ANY, wxNullBitmap, wxPoint(pos.x, pos.y),
                           wxSize(w, h), 0, wxT("staticBitmap"));
    // Left enabled: GTK draws a disabled picture dimmed. It takes no keyboard focus either way.
    WxStaticBitmap1->SetBackgroundColour(*wxBLACK);
    WxStaticBitmap1->SetFont(ControlFont(8));
    ListenToPictureMouse(WxStaticBitmap1);
  }
  WxStaticBitmap1->SetBitmap(wxBitmap(picture, -1));
  // Moved and resized on every draw, because a new zoom or slice changes its size and centred
  // place.
  WxStaticBitmap1->SetSize(pos.x, pos.y, w, h);
  PlaceOrientationLetters(pos.x, pos.y, w, h);
}

void MainFrm::NextButtonClick1(wxCommandEvent& WXUNUSED(event)) {
  if (active_slice < number_of_slices - 1) ChangeActiveSlice(active_slice + 1);
  SetFocus();
}

void MainFrm::PrevButtonClick(wxCommandEvent& WXUNUSED(event)) {
  if (active_slice > 0) ChangeActiveSlice(active_slice - 1);
  SetFocus();
}

void MainFrm::SetZoom(double factor) {
  // Fitting is turned off so that ScaleActiveSlice keeps this factor.
  fit_zoom = false;
  zoom = factor;
  ChangeActiveSlice(active_slice);
  SetFocus();
}

void MainFrm::WxButton1Click(wxCommandEvent& WXUNUSED(event)) {
  SetZoom(1.0);
}
void MainFrm::WxButton2Click(wxCommandEvent& WXUNUSED(event)) {
  SetZoom(1.5);
}
void MainFrm::WxButton3Click(wxCommandEvent& WXUNUSED(event)) {
  SetZoom(2.0);
}

void MainFrm::RebuildSlices() {
  if (!loaded) return;
  FillSlicesVector();
  ChangeActiveSlice(active_slice);
  SetFocus();
}

void MainFrm::ContrastSpinUpdated(wxSpinEvent& WXUNUSED(event)) {
  RebuildSlices();
}
void MainFrm::BrightSpinUpdated(wxSpinEvent& WXUNUSED(event)) {
  RebuildSlices();
}

void MainFrm::WxSpinCtrl1Updated(wxSpinEvent& WXUNUSED(event)) {
  if (!loaded) return;
  // The number is clamped to the volume's ysize before it is stored. The slices are rebuilt, since
  // the shown image comes from that number, and the change is then recorded.
  lines[active_slice].slice = ClampSliceNumber(WxSpinCtrl1->GetValue(), scn->ysize);
  RebuildSlices();
  RecordMarks();
}
