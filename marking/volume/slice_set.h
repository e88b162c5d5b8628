#pragma once
// The set of slices being marked: each is one y-slice of the loaded volume, stretched through the
// current display window to 0..255. Only the slices in use are stretched, so a contrast or
// brightness step costs the size of the slices, not of the volume.
#include "marking/volume/display_window.h"
#include "marking/volume/marked_volume.h"
#include "marking/volume/slice_line.h"
#include "imagecore/scene.h"

// Returns a new image owned by the caller: GetYSlice(scn, y) stretched from [f1, f2] to 0..255.
// It equals GetYSlice(LinearStretch3(scn, f1, f2, 0, 255), y). y must lie in 0..ysize-1.
Image* StretchedYSlice(const Scene* scn, int y, DisplayWindow window);

// Rebuilds slice_images[0..count-1] from lines[0..count-1].slice: releases any image already held
// in those entries (null entries are fine), then stores a new stretched slice in each. Entries
// from `count` on are left untouched.
void FillSliceImages(const Scene* scn, const SliceLine* lines, int count, DisplayWindow window,
                     Image** slice_images);

// The same for the volume being marked: its slice y (see MarkedSlice) through the window.
Image* StretchedMarkedSlice(const MarkedVolume* volume, int y, DisplayWindow window);
void FillSliceImages(const MarkedVolume* volume, const SliceLine* lines, int count,
                     DisplayWindow window, Image** slice_images);

// A value from the slice-number control kept inside the volume's rows: clamped to 0..ysize-1.
int ClampSliceNumber(int value, int ysize);

// The maximum to give the slice-number control: the smaller of zsize - 1 of the volume as read
// (before any re-slicing) and ysize - 1 of the volume being marked, so that the control never
// offers a y outside the volume.
int SliceNumberMaximum(int zsize_as_read, int marked_ysize);
