#include "marking/volume/line_picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr unsigned char kGuard = 0xA5;
constexpr int kGuardBytes = 64;

// A picture rendered into a buffer with guard bytes after it, so that a write past the end shows.
class RenderedPicture {
 public:
  RenderedPicture(int w, int h, const SliceLine& line, double zoom,
                  const SliceLine* plane_line = nullptr)
      : w_(w), h_(h), rgb_(static_cast<size_t>(w) * h * 3 + kGuardBytes, kGuard) {
    Image* zoomed = CreateImage(w, h);
    // Values above 255 check that only the low 8 bits are shown.
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) Pixel(zoomed, c, r) = 0x1200 + (c * 3 + r * 5) % 250;
    }
    RenderLinePicture(zoomed, line, zoom, rgb_.data(), plane_line);
    DestroyImage(zoomed);
  }

  bool IsYellow(int c, int r) const {
    const unsigned char* p = &rgb_[(static_cast<size_t>(r) * w_ + c) * 3];
    return p[0] == 255 && p[1] == 255 && p[2] == 0;
  }

  // The yellow columns of row r, left to right.
  std::vector<int> YellowColumns(int r) const {
    std::vector<int> columns;
    for (int c = 0; c < w_; ++c) {
      if (IsYellow(c, r)) columns.push_back(c);
    }
    return columns;
  }

  // The cyan columns of row r, left to right.
  std::vector<int> CyanColumns(int r) const {
    std::vector<int> columns;
    for (int c = 0; c < w_; ++c) {
      const unsigned char* p = &rgb_[(static_cast<size_t>(r) * w_ + c) * 3];
      if (p[0] == 0 && p[1] == 255 && p[2] == 255) columns.push_back(c);
    }
    return columns;
  }

  bool GreyIsLowByte(int c, int r) const {
    const unsigned char want = static_cast<unsigned char>((c * 3 + r * 5) % 250);
    const unsigned char* p = &rgb_[(static_cast<size_t>(r) * w_ + c) * 3];
    return p[0] == want && p[1] == want && p[2] == want;
  }

  bool GuardIntact() const {
    for (size_t i = rgb_.size() - kGuardBytes; i < rgb_.size(); ++i) {
      if (rgb_[i] != kGuard) return false;
    }
    return true;
  }

 private:
  int w_, h_;
  std::vector<unsigned char> rgb_;
};

using Columns = std::vector<int>;

TEST(LinePicture, VerticalLineAtZoom2CoversOneColumnOnEveryRow) {
  const RenderedPicture picture(362, 512, SliceLine{89, 0, 89, 255, 64}, 2.0);
  for (int r = 0; r < 512; ++r) ASSERT_EQ(picture.YellowColumns(r), Columns{178}) << "row " << r;
  EXPECT_TRUE(picture.GreyIsLowByte(0, 0));
  EXPECT_TRUE(picture.GreyIsLowByte(177, 300));
  EXPECT_TRUE(picture.GreyIsLowByte(361, 511));
  EXPECT_TRUE(picture.GuardIntact());
}

TEST(LinePicture, PlaneLineIsCyanUnderTheYellowLine) {
  // The marked line upright at column 60; the plane's line slants from 40 to 80 across 101 rows,
  // so the two cross on row 50.
  const SliceLine marked{60, 0, 60, 100, 3}, plane{40, 0, 80, 100, 3};
  const RenderedPicture picture(120, 101, marked, 1.0, &plane);
  for (int r = 0; r < 101; ++r) {
    int column = -1;
    ASSERT_TRUE(LineColumnAtRow(plane, 1.0, r, 120, &column));
    EXPECT_EQ(picture.YellowColumns(r), Columns{60}) << "row " << r;
    EXPECT_EQ(picture.CyanColumns(r), column == 60 ? Columns{} : Columns{column}) << "row " << r;
  }
  EXPECT_EQ(picture.CyanColumns(0), Columns{40});
  EXPECT_EQ(picture.CyanColumns(100), Columns{80});
  EXPECT_TRUE(picture.GuardIntact());
  // Without a plane line, nothing is cyan.
  const RenderedPicture alone(120, 101, marked, 1.0);
  for (int r = 0; r < 101; ++r) EXPECT_TRUE(alone.CyanColumns(r).empty());
}

TEST(LinePicture, SlantedLineFollowsTheRoundingOfTheFormula) {
  const SliceLine line{80, 0, 100, 255, 64};
  struct Case {
    double zoom;
    int w, h, row, column;
  };
  const Case cases[] = {
      {1.0, 181, 256, 0, 80},    {1.0, 181, 256, 128, 90},  // 80 + 128*20/255 + 0.5
      {1.0, 181, 256, 255, 100}, {2.0, 362, 512, 0, 160},
      {2.0, 362, 512, 510, 200},  // the lower end point
      {2.0, 362, 512, 511, 200},  // continued: 160 + 511*40/510 + 0.5
  };
  for (const Case& c : cases) {
    const RenderedPicture picture(c.w, c.h, line, c.zoom);
    EXPECT_EQ(picture.YellowColumns(c.row), Columns{c.column})
        << "zoom " << c.zoom << " row " << c.row;
    EXPECT_TRUE(picture.GuardIntact());
  }
}

TEST(LinePicture, SteepLineLeavingThePictureIsNotDrawnThere) {
  // An 11-row slice 100 columns wide at zoom 2: 200 x 22, lower end point on row 20.
  struct Case {
    SliceLine line;
    int last_row_column;  // -1: the line has left the picture on row 21
  };
  const Case cases[] = {
      {SliceLine{84, 0, 99, 10, 0}, -1},   // row 21: 168 + 21*30/20 + 0.5 = 200 = w
      {SliceLine{15, 0, 0, 10, 0}, -1},    // row 21: 30 - 31.5 + 0.5 = -1
      {SliceLine{0, 0, 99, 10, 0}, -1},    // far beyond the right edge
      {SliceLine{83, 0, 98, 10, 0}, 198},  // just inside
  };
  for (const Case& c : cases) {
    const RenderedPicture picture(200, 22, c.line, 2.0);
    const Columns want = c.last_row_column < 0 ? Columns{} : Columns{c.last_row_column};
    EXPECT_EQ(picture.YellowColumns(21), want) << c.line.upper_col << " -> " << c.line.lower_col;
    EXPECT_EQ(picture.YellowColumns(20), Columns{static_cast<int>(2 * c.line.lower_col)});
    EXPECT_TRUE(picture.GreyIsLowByte(199, 21));
    EXPECT_TRUE(picture.GuardIntact());
  }
}

TEST(LinePicture, SingleRowSliceDrawsAVerticalLineAtTheUpperColumn) {
  // A volume with xsize 1: both end points on row 0, zoomed to 2 rows.
  const RenderedPicture picture(100, 2, SliceLine{10, 0, 20, 0, 0}, 2.0);
  EXPECT_EQ(picture.YellowColumns(0), Columns{20});
  EXPECT_EQ(picture.YellowColumns(1), Columns{20});
  EXPECT_TRUE(picture.GuardIntact());
}

TEST(LinePicture, ViewPositionCentresThePicture) {
  struct Case {
    int w, h, x, y;
  };
  const Case cases[] = {
      {181, 256, 177, 134}, {362, 512, 86, 6}, {600, 600, -32, -37}, {535, 525, 0, 0}};
  for (const Case& c : cases) {
    const ViewPosition p = PictureViewPosition(c.w, c.h);
    EXPECT_EQ(p.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(p.y, c.y) << c.w << "x" << c.h;
  }
}

}  // namespace
