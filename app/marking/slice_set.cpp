/*
 * Cuts slices out of a volume and stretches their grey values from the display window into 0..255.
 * It also keeps slice numbers inside a volume's range.
 */
#include "app/marking/slice_set.h"

#include <algorithm>

#include "imagecore/intensity.h"
#include "imagecore/slicing.h"

namespace {

// A slice of `volume` cut by `cut`, stretched from [f1, f2] to 0..255.
template <typename Volume>
Image* StretchedSlice(const Volume* volume, Image* (*cut)(const Volume*, int), int y,
                      DisplayWindow window) {
  // The raw cut is freed once stretched; the caller owns the stretched image.
  Image* raw = cut(volume, y);
  Image* stretched = LinearStretch(raw, window.f1, window.f2, 0, 255);
  DestroyImage(raw);
  return stretched;
}

}  // namespace

Image* StretchedYSlice(const Scene* scn, int y, DisplayWindow window) {
  return StretchedSlice(scn, GetYSlice, y, window);
}

Image* StretchedMarkedSlice(const MarkedVolume* volume, int y, DisplayWindow window) {
  return StretchedSlice(volume, MarkedSlice, y, window);
}

void FillSliceImages(const Scene* scn, const SliceLine* lines, int count, DisplayWindow window,
                     Image** slice_images) {
  for (int i = 0; i < count; ++i) {
    // Each entry's old image is destroyed before it is replaced, so every entry must hold
    // something DestroyImage can take.
    DestroyImage(slice_images[i]);
    slice_images[i] = StretchedYSlice(scn, lines[i].slice, window);
  }
}

void FillSliceImages(const MarkedVolume* volume, const SliceLine* lines, int count,
                     DisplayWindow window, Image** slice_images) {
  for (int i = 0; i < count; ++i) {
    DestroyImage(slice_images[i]);
    slice_images[i] = StretchedMarkedSlice(volume, lines[i].slice, window);
  }
}

int ClampSliceNumber(int value, int ysize) {
  // E.g. with ysize 100, 120 becomes 99 and -3 becomes 0; a ysize of 0 or less always gives 0.
  return std::clamp(value, 0, std::max(0, ysize - 1));
}

int SliceNumberMaximum(int zsize_as_read, int marked_ysize) {
  // The smaller of the two last indices, never below 0: zsize 60 and ysize 100 give 59.
  return std::max(0, std::min(zsize_as_read - 1, marked_ysize - 1));
}
