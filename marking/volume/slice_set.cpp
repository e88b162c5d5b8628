/*
 * Builds 0..255 display images of chosen y-slices. They are either cut from the loaded scene and
 * stretched through the display window, or taken from the marked volume and mapped through a
 * 256-entry table. FillSliceImages replaces held images entry by entry, so the slice_images array
 * owns what it holds. Two helpers keep a slice-number control within bounds.
 */
#include "marking/volume/slice_set.h"

#include <algorithm>

#include "imagecore/intensity.h"
#include "imagecore/slicing.h"

Image* StretchedYSlice(const Scene* scn, int y, DisplayWindow window) {
  Image* raw = GetYSlice(scn, y);
  Image* stretched = LinearStretch(raw, window.f1, window.f2, 0, 255);
  DestroyImage(raw);
  return stretched;
}

Image* StretchedMarkedSlice(const MarkedVolume* volume, int y, DisplayWindow window) {
  // The volume holds 0..255 only, so the window's stretch is worked out once per value.
  int table[256];
  for (int v = 0; v < 256; ++v) table[v] = v;
  LinearStretchValues(table, table, 256, window.f1, window.f2, 0, 255);
  Image* slice = MarkedSlice(volume, y);
  const int n = slice->ncols * slice->nrows;
  // Each value indexes the table directly, so every value of the marked slice must lie in 0..255.
  for (int i = 0; i < n; ++i) slice->data[i] = table[slice->data[i]];
  return slice;
}

void FillSliceImages(const Scene* scn, const SliceLine* lines, int count, DisplayWindow window,
                     Image** slice_images) {
  for (int i = 0; i < count; ++i) {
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
  // For ysize 0 the upper bound is held at 0 rather than -1, so std::clamp never gets a reversed
  // range and the result is 0.
  return std::clamp(value, 0, std::max(0, ysize - 1));
}

int SliceNumberMaximum(int zsize_as_read, int marked_ysize) {
  return std::max(0, std::min(zsize_as_read - 1, marked_ysize - 1));
}
