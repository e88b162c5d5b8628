#pragma once
// Moving an end point with the mouse: a press near one of the line's end points grabs it, and
// dragging moves it along its row to the column under the pointer, whole columns only and kept
// within the slice, as the A/S/Z/X keys move it.
#include "marking/volume/slice_line.h"

enum class GrabbedEnd { kNone, kUpper, kLower };

// How near (in screen pixels, in each direction) a press must be to an end point to grab it.
constexpr int kGrabRadius = 8;

// The end point of `line` nearest to the press at picture pixel (x, y), with the picture shown at
// `zoom`, if it lies within kGrabRadius pixels in both directions; the nearer one when both do.
GrabbedEnd GrabEndPoint(const SliceLine& line, double zoom, int x, int y);

// Moves the grabbed end point of *line to the column under picture pixel column x (the column
// whose line would be drawn nearest x at `zoom`), kept within 0..ncols-1. Returns true when the
// column changed.
bool DragEndPoint(SliceLine* line, GrabbedEnd end, double zoom, int x, int ncols);
