#pragma once
// The "Fit" zoom: the slice scaled to fill the view.

// The largest factor at which a slice of ncols x nrows, scaled with its sizes rounded, fits a view
// of view_width x view_height whole; 1.0 when any size is not positive.
double FitZoom(int ncols, int nrows, int view_width, int view_height);
