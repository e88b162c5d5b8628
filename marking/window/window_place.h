#pragma once
// The main window's size and place: it opens at the size its controls were laid out for, may be
// made larger (the slice view takes the extra room), and comes back where it was left, but never
// smaller than that size and never off the screen.
#include <string>

// The window's outer size for which every control has its fixed place; also its smallest size.
constexpr int kFrameWidth = 749;
constexpr int kFrameHeight = 668;

struct WindowRect {
  int x;
  int y;
  int width;
  int height;
};

// How much wider and taller than kFrameWidth x kFrameHeight a window of this outer size is; 0
// for a size at or below it. The slice view grows by both, the log by the height; the controls
// right of the view move right by the width.
struct FrameGrowth {
  int dx;
  int dy;
};
FrameGrowth GrowthOf(int width, int height);

// A remembered window rect made fit for the display area `display`: at least the window's smallest
// size, at most the display's size, and moved (never resized further) until it lies wholly on the
// display.
WindowRect PlaceOnDisplay(const WindowRect& saved, const WindowRect& display);

// The file that remembers the window: dorvane/dorvane.ini in $XDG_CONFIG_HOME, or in ~/.config
// when that is unset or empty (arguments may be null for unset variables). Empty when neither
// variable gives a folder.
std::string WindowConfigFile(const char* xdg_config_home, const char* home);
