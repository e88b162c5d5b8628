/*
 * Checks the window placement helpers and the fit zoom: how far a frame lies beyond the fixed
 * size, how a remembered rectangle is moved and sized onto a display, which path the settings file
 * takes, and the zoom that makes a scaled slice fill its view on one side.
 */
#include "marking/window/window_place.h"

#include <gtest/gtest.h>

#include <cmath>

#include "marking/window/fit_zoom.h"

namespace {

// The cases imply a fixed size of 749 x 668; growth is the excess on each axis, or zero when
// smaller, so 1280 x 1000 grows by 531 x 332.
TEST(WindowPlace, GrowthIsWhatLiesBeyondTheFixedSize) {
  const struct {
    int width, height, dx, dy;
  } cases[] = {
      {749, 668, 0, 0}, {1280, 1000, 531, 332}, {749, 900, 0, 232}, {700, 600, 0, 0},
  };
  for (const auto& c : cases) {
    const FrameGrowth g = GrowthOf(c.width, c.height);
    EXPECT_EQ(g.dx, c.dx) << c.width;
    EXPECT_EQ(g.dy, c.dy) << c.height;
  }
}

// A rectangle past the far edge moves back by the excess, so x 1800 with width 1000 lands at 1920
// - 1000 = 920 and y at 1080 - 800 = 280; one larger than the display becomes the display.
TEST(WindowPlace, RememberedPlaceIsKeptOnTheDisplayAtTheFixedSizeOrMore) {
  const WindowRect display = {0, 0, 1920, 1080};
  const struct {
    const char* what;
    WindowRect saved, placed;
  } cases[] = {
      {"inside: kept", {100, 50, 1000, 800}, {100, 50, 1000, 800}},
      {"off the right and bottom: moved back", {1800, 1000, 1000, 800}, {920, 280, 1000, 800}},
      {"off the left and top: moved back", {-500, -40, 1000, 800}, {0, 0, 1000, 800}},
      {"far away on a display now gone", {5000, 3000, 749, 668}, {1171, 412, 749, 668}},
      {"smaller than the fixed size: grown", {10, 10, 300, 200}, {10, 10, 749, 668}},
      {"larger than the display: the display", {-10, -10, 4000, 3000}, {0, 0, 1920, 1080}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowRect p = PlaceOnDisplay(c.saved, display);
    EXPECT_EQ(p.x, c.placed.x);
    EXPECT_EQ(p.y, c.placed.y);
    EXPECT_EQ(p.width, c.placed.width);
    EXPECT_EQ(p.height, c.placed.height);
  }
  // A display beside the first, and one smaller than the fixed size (which wins).
  const WindowRect right = PlaceOnDisplay({3000, 100, 800, 700}, {1920, 0, 1280, 1024});
  // The second display spans x 1920 to 3200, so the 800-wide window is moved to 3200 - 800 = 2400.
  EXPECT_EQ(right.x, 2400);
  const WindowRect tiny = PlaceOnDisplay({50, 50, 800, 700}, {0, 0, 640, 480});
  EXPECT_EQ(tiny.x, 0);
  EXPECT_EQ(tiny.width, kFrameWidth);
  EXPECT_EQ(tiny.height, kFrameHeight);
}

// An empty first argument falls back to the home folder just as a null one does.
TEST(WindowPlace, ConfigFileFollowsXdgConfigHomeThenHome) {
  EXPECT_EQ(WindowConfigFile("/tmp/cfg", "/home/u"), "/tmp/cfg/dorvane/dorvane.ini");
  EXPECT_EQ(WindowConfigFile("", "/home/u"), "/home/u/.config/dorvane/dorvane.ini");
  EXPECT_EQ(WindowConfigFile(nullptr, "/home/u"), "/home/u/.config/dorvane/dorvane.ini");
  EXPECT_EQ(WindowConfigFile(nullptr, nullptr), "");
}

// The scaled picture (sizes rounded half up, as the zoom rounds them) fills one side of the view
// and fits the other.
TEST(FitZoom, TheScaledSliceFillsTheViewOnOneSide) {
  const struct {
    int ncols, nrows, view_w, view_h;
  } cases[] = {
      {181, 256, 535, 525}, {256, 181, 535, 525}, {30, 24, 535, 525},  {1000, 1000, 535, 525},
      {181, 256, 1600, 900}, {7, 3, 1066, 857},   {535, 525, 535, 525}, {1, 1, 535, 525},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ncols << "x" << c.nrows << " in " << c.view_w << "x"
                                    << c.view_h);
    const float zoom = static_cast<float>(FitZoom(c.ncols, c.nrows, c.view_w, c.view_h));
    const int w = static_cast<int>(c.ncols * static_cast<double>(zoom) + 0.5);
    const int h = static_cast<int>(c.nrows * static_cast<double>(zoom) + 0.5);
    EXPECT_LE(w, c.view_w);
    EXPECT_LE(h, c.view_h);
    // One side may stop a pixel short of the view, allowing for the rounding.
    EXPECT_TRUE(w >= c.view_w - 1 || h >= c.view_h - 1) << w << "x" << h;
  }
  EXPECT_EQ(FitZoom(0, 10, 535, 525), 1.0);
  EXPECT_EQ(FitZoom(10, 10, 0, 525), 1.0);
}

}  // namespace
