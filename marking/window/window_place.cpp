/*
 * Computes how far a window exceeds its fixed layout size and fits a remembered rectangle onto a
 * display area. Also builds the settings file's path from the config or home folder.
 */
#include "marking/window/window_place.h"

#include <algorithm>

FrameGrowth GrowthOf(int width, int height) {
  return FrameGrowth{std::max(0, width - kFrameWidth), std::max(0, height - kFrameHeight)};
}

namespace {

// One axis of PlaceOnDisplay: the length kept within smallest..room, the start moved inside.
void FitAxis(int* start, int* length, int smallest, int room_start, int room) {
  *length = std::clamp(*length, smallest, std::max(smallest, room));
  // When the window fills the room, last_start equals room_start. For example, room 0..1000,
  // length 800 and start 500 give last_start 200 and start 200.
  const int last_start = room_start + std::max(0, room - *length);
  *start = std::clamp(*start, room_start, last_start);
}

}  // namespace

WindowRect PlaceOnDisplay(const WindowRect& saved, const WindowRect& display) {
  WindowRect placed = saved;
  FitAxis(&placed.x, &placed.width, kFrameWidth, display.x, display.width);
  FitAxis(&placed.y, &placed.height, kFrameHeight, display.y, display.height);
  return placed;
}

std::string WindowConfigFile(const char* xdg_config_home, const char* home) {
  std::string folder;
  if (xdg_config_home != nullptr && *xdg_config_home != '\0') {
    folder = xdg_config_home;
  } else if (home != nullptr && *home != '\0') {
    folder = std::string(home) + "/.config";
  } else {
    return std::string();
  }
  return folder + "/dorvane/dorvane.ini";
}
