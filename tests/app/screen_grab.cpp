/*
 * Reads a screen rectangle from the X server into 0xRRGGBB pixels and answers questions about
 * them: which columns of a row have one exact colour or a clear hue, and how many pixels differ
 * from a wxImage. The constructor opens its own display connection, copies the grabbed image pixel
 * by pixel through the visual's colour masks, then frees the image and the display. If the display
 * or the image cannot be had, pixels_ stays empty and ok() is false. ColumnsOf, CyanColumns,
 * YellowColumns and At index pixels_ row by row, so they are for a grab that succeeded, with y
 * inside the rectangle.
 */
#include "screen_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

ScreenGrab::ScreenGrab(const wxRect& rect) : rect_(rect) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  XImage* image = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width,
                            rect.height, AllPlanes, ZPixmap);
  if (image != nullptr) {
    pixels_.resize(static_cast<size_t>(rect.width) * rect.height);
    // A true-colour screen: the masks say where red, green and blue lie in a pixel.
    auto channel = [](unsigned long pixel, unsigned long mask) {
      // Shifts mask and pixel down together until the mask's lowest bit is set, then scales the
      // channel to 0..255. With mask 0xFF0000 it shifts 16 times and keeps the byte unchanged;
      // with a 5-bit mask 0xF800 and channel bits 16 it gives 16 * 255 / 31 = 131.
      if (mask == 0) return 0ul;
      while ((mask & 1) == 0) {
        mask >>= 1;
        pixel >>= 1;
      }
      return (pixel & mask) * 255 / mask;
    };
    for (int y = 0; y < rect.height; ++y)
      for (int x = 0; x < rect.width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        pixels_[static_cast<size_t>(y) * rect.width + x] = (channel(p, image->red_mask) << 16) |
                                                           (channel(p, image->green_mask) << 8) |
                                                           channel(p, image->blue_mask);
      }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
}

std::vector<int> ScreenGrab::ColumnsOf(int y, unsigned r, unsigned g, unsigned b) const {
  std::vector<int> columns;
  const unsigned long want = (r << 16) | (g << 8) | b;
  for (int x = 0; x < rect_.width; ++x)
    if (pixels_[static_cast<size_t>(y) * rect_.width + x] == want) columns.push_back(x);
  return columns;
}

namespace {

constexpr int kHueMargin = 60;

int Red(unsigned long p) {
  return static_cast<int>((p >> 16) & 0xFF);
}
int Green(unsigned long p) {
  return static_cast<int>((p >> 8) & 0xFF);
}
int Blue(unsigned long p) {
  return static_cast<int>(p & 0xFF);
}

}  // namespace

std::vector<int> ScreenGrab::CyanColumns(int y) const {
  std::vector<int> columns;
  for (int x = 0; x < rect_.width; ++x) {
    const unsigned long p = At(x, y);
    // Green and blue must each exceed red by more than 60: dimmed (40, 120, 120) passes, grey
    // (128, 128, 128) does not.
    if (Green(p) - Red(p) > kHueMargin && Blue(p) - Red(p) > kHueMargin) columns.push_back(x);
  }
  return columns;
}

std::vector<int> ScreenGrab::YellowColumns(int y) const {
  std::vector<int> columns;
  for (int x = 0; x < rect_.width; ++x) {
    const unsigned long p = At(x, y);
    if (Red(p) - Blue(p) > kHueMargin && Green(p) - Blue(p) > kHueMargin) columns.push_back(x);
  }
  return columns;
}

int ScreenMismatches(const wxWindow* control, const wxImage& picture, const wxWindow* view,
                     wxString* first) {
  const wxRect visible = control->GetScreenRect().Intersect(view->GetScreenRect());
  const ScreenGrab shown(visible);
  // An empty intersection also gives -1, telling "nothing read" apart from a count of 0.
  if (!shown.ok() || visible.IsEmpty()) {
    *first = wxT("nothing of the picture could be read from the screen");
    return -1;
  }
  const wxPoint origin = control->GetScreenPosition();
  int mismatches = 0;
  for (int y = 0; y < visible.height; ++y)
    for (int x = 0; x < visible.width; ++x) {
      // Turns grab coordinates into picture coordinates, measured from the control's top-left on
      // screen.
      const int px = visible.x - origin.x + x, py = visible.y - origin.y + y;
      // Screen pixels beyond the picture's width or height are skipped, not counted.
      if (px >= picture.GetWidth() || py >= picture.GetHeight()) continue;
      const unsigned long want = (static_cast<unsigned long>(picture.GetRed(px, py)) << 16) |
                                 (picture.GetGreen(px, py) << 8) | picture.GetBlue(px, py);
      if (shown.At(x, y) == want) continue;
      // Only the first difference is described; counting goes on over the whole rectangle.
      if (mismatches++ == 0) {
        *first = wxString::Format(wxT("pixel (%d, %d): screen %06lx, picture %06lx"), px, py,
                                  shown.At(x, y), want);
      }
    }
  return mismatches;
}
