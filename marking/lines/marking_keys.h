#pragma once
// The marking keys as a pure rule: what a key press does to the active line and which steps the
// main window then takes. The window's character handler carries the steps out in the order of
// the fields below.
#include "marking/volume/slice_line.h"

// Key codes that the character handler receives for the keys without a letter.
constexpr int kKeyEnter = 13;
constexpr int kKeyLeft = 314;
constexpr int kKeyRight = 316;

struct MarkingKeySteps {
  bool change_slice = false;  // 1. show slice `target_slice`
  int target_slice = 0;
  bool save = false;          // 2. write the point file
  bool toggle_plane = false;  // 3. show or hide the fitted plane's line (P)
  bool propose = false;       // 4. move every line onto the automatic proposal (G)
  bool redraw = false;        // 5. redraw the picture (every key while a volume is loaded)
  bool open = false;          // 6. start opening a volume (L, also when nothing is loaded)
  bool open_next = false;     // 7. open the study's next volume not yet marked (N, likewise)
};

// Applies key `key_code`. While a volume is loaded (`loaded` true): A/a and S/s move the upper
// column of *active_line one column left or right, Z/z and X/x the lower column, each kept within
// 0..zsize-1 of the volume; Left and Right ask for the previous or next slice within
// 0..number_of_slices-1; Enter asks for a save; P for the fitted plane's line to be shown or
// hidden; G for the automatic proposal; every key asks for a redraw. L/l asks for an open
// whether or not a volume is loaded, and N/n for the study's next volume (which the window
// ignores while no study is open). While nothing is loaded, *active_line is not read or changed
// and may be null.
MarkingKeySteps ApplyMarkingKey(int key_code, bool loaded, int active_slice, int number_of_slices,
                                int zsize, SliceLine* active_line);
