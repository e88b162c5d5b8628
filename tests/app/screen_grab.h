#pragma once
// An X image grab of a screen rectangle: what the X server shows there, whatever drew it (GTK
// may draw a control differently from the bitmap it was given, dimmed for instance).
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/window.h>

#include <vector>

class ScreenGrab {
 public:
  explicit ScreenGrab(const wxRect& rect);
  bool ok() const { return !pixels_.empty(); }
  // The columns of row y (0 at the rectangle's top) whose colour is exactly (r, g, b).
  std::vector<int> ColumnsOf(int y, unsigned r, unsigned g, unsigned b) const;
  // The columns of row y whose colour is clearly of one hue, whatever shading the toolkit put
  // over it: cyan (green and blue well above red) or yellow (red and green well above blue).
  std::vector<int> CyanColumns(int y) const;
  std::vector<int> YellowColumns(int y) const;
  // The pixel (x, y) as 0xRRGGBB.
  unsigned long At(int x, int y) const { return pixels_[static_cast<size_t>(y) * rect_.width + x]; }

 private:
  wxRect rect_;
  std::vector<unsigned long> pixels_;  // 0xRRGGBB, row by row
};

// How many pixels of `control`'s picture, where it is visible inside `view` on screen, differ
// from the picture itself; `first` describes the first that differs. 0 when the screen shows the
// picture exactly (a grey g as (g, g, g), not dimmed).
int ScreenMismatches(const wxWindow* control, const wxImage& picture, const wxWindow* view,
                     wxString* first);
