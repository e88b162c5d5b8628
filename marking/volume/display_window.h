#pragma once
// The intensity window that the contrast and brightness controls select.

struct DisplayWindow {
  int f1;  // values up to f1 show black
  int f2;  // values from f2 up show white
};

// The window for reference intensity `robust_max` (0..255 for a loaded volume), `contrast` and
// `brightness` (-5..5): f1 = (1 + contrast) * M / 20 and f2 = (8 - brightness) * M / 10, each
// truncated toward zero. Contrast raises f1 by M/20 per step; brightness lowers f2 by M/10.
DisplayWindow ComputeDisplayWindow(int robust_max, int contrast, int brightness);
