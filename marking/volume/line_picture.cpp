/*
 * Draws the marking picture. Each row is filled with grey, then the cyan plane line pixel, then
 * the yellow marked line pixel, so yellow wins where the two meet. LineColumnAtRow gives each
 * line's column per row, and PictureViewPosition centres the picture in the view.
 */
#include "marking/volume/line_picture.h"

#include <cmath>

bool LineColumnAtRow(const SliceLine& line, double zoom, int row, int width, int* column) {
  const double uc = zoom * line.upper_col;
  const double ur = zoom * line.upper_row;
  const double lc = zoom * line.lower_col;
  const double lr = zoom * line.lower_row;
  const double span = lr - ur;
  // Adding 0.5 before trunc rounds to nearest for columns of zero or more. Example: zoom 2, upper
  // (col 10, row 0), lower (col 20, row 100): row 50 gives 20 + 50*20/200 + 0.5 = 25.5, so column
  // 25.
  const double exact = span == 0.0 ? uc + 0.5 : uc + (row - ur) * (lc - uc) / span + 0.5;
  // Compare before truncating: a steep line's column can be far outside the int range.
  const double c = std::trunc(exact);
  if (!(c >= 0.0 && c < width)) return false;
  *column = static_cast<int>(c);
  return true;
}

void RenderLinePicture(const Image* zoomed, const SliceLine& line, double zoom, unsigned char* rgb,
                       const SliceLine* plane_line) {
  const int w = zoomed->ncols;
  const int h = zoomed->nrows;
  for (int r = 0; r < h; ++r) {
    const int* src = zoomed->data + zoomed->row_offset[r];
    unsigned char* dst = rgb + static_cast<size_t>(r) * w * 3;
    for (int c = 0; c < w; ++c) {
      // Only the low 8 bits are shown; higher bits wrap.
      const unsigned char grey = static_cast<unsigned char>(src[c] & 0xFF);
      dst[3 * c] = grey;
      dst[3 * c + 1] = grey;
      dst[3 * c + 2] = grey;
    }
    int column;
    if (plane_line != nullptr && LineColumnAtRow(*plane_line, zoom, r, w, &column)) {
      dst[3 * column] = 0;
      dst[3 * column + 1] = 255;
      dst[3 * column + 2] = 255;
    }
    if (LineColumnAtRow(line, zoom, r, w, &column)) {
      dst[3 * column] = 255;
      dst[3 * column + 1] = 255;
      dst[3 * column + 2] = 0;
    }
  }
}

ViewPosition PictureViewPosition(int w, int h, int view_width, int view_height) {
  // Division truncates toward zero: a 600-wide picture in 535 gives x = -65/2 = -32.
  return ViewPosition{(view_width - w) / 2, (view_height - h) / 2};
}
