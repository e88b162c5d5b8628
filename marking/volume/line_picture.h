#pragma once
// The picture on screen: the zoomed active slice in grey with its line in yellow, as an RGB byte
// buffer that the GUI hands to its toolkit image, and where that picture sits in the view.
#include "marking/volume/slice_line.h"
#include "imagecore/scene.h"

// The column of the line on picture row `row` at zoom Z, or nothing when it cannot be drawn:
// trunc(Z*uc + (row - Z*ur) * (Z*lc - Z*uc) / (Z*lr - Z*ur) + 0.5). Below the lower end point
// the line continues along its slope. A line whose end points share a row (a one-row slice) is
// vertical at the upper column. Returns false, leaving *column alone, when the column falls
// outside 0..width-1.
bool LineColumnAtRow(const SliceLine& line, double zoom, int row, int width, int* column);

// Fills `rgb` (ncols * nrows * 3 bytes, row by row, red-green-blue per pixel) from `zoomed`:
// grey from the low 8 bits of each pixel, then, when `plane_line` is given, one cyan
// (0, 255, 255) pixel per row on it (where the fitted plane crosses the slice), then one yellow
// (255, 255, 0) pixel per row on `line`, which stays on top where the two meet. Rows where a line
// leaves the picture get no pixel of it; nothing is written outside the buffer.
void RenderLinePicture(const Image* zoomed, const SliceLine& line, double zoom, unsigned char* rgb,
                       const SliceLine* plane_line = nullptr);

// Size of the view that shows the picture in the window at its smallest size.
constexpr int kViewWidth = 535;
constexpr int kViewHeight = 525;

struct ViewPosition {
  int x;
  int y;
};

// Where a picture of w x h sits in a view of view_width x view_height: centred,
// ((view_width - w)/2, (view_height - h)/2) truncated toward zero; negative for a picture larger
// than the view, which then shows its middle.
ViewPosition PictureViewPosition(int w, int h, int view_width = kViewWidth,
                                 int view_height = kViewHeight);
