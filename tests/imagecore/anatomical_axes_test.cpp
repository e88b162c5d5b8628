#include "imagecore/anatomical_axes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

TEST(AnatomicalAxes, StoredOrdersMatchedWithLettersAndPlane) {
  struct Case {
    const char* letters;
    const char* plane;
    double m[3][3];  // column i: where stored axis i runs
  };
  const Case cases[] = {
      {"RAS", "axial", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"LAS", "axial", {{-0.9, 0, 0}, {0, 0.9, 0}, {0, 0, 1.5}}},
      {"LPS", "axial", {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
      {"PIR", "sagittal", {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}},
      {"ASL", "sagittal", {{0, 0, -2}, {1, 0, 0}, {0, 1, 0}}},
      {"LSA", "coronal", {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
      {"RIP", "coronal", {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    AnatomicalAxes axes;
    ASSERT_TRUE(MatchAnatomicalAxes(c.m, &axes));
    EXPECT_EQ(OrientationLetters(axes), c.letters);
    EXPECT_STREQ(StoredSlicePlane(axes), c.plane);
    EXPECT_NEAR(axes.obliquity_degrees, 0.0, 1e-9);
  }
}

// An axial volume turned about one axis by `degrees`: still matched to the closest axes, with the
// turn as its obliquity; past 45 degrees the other axis is the closer one.
TEST(AnatomicalAxes, ObliqueMatricesMatchTheClosestAxesAndSayHowOblique) {
  struct Case {
    double degrees;
    const char* letters;
  };
  for (const Case& c : {Case{0.5, "RAS"}, Case{12.0, "RAS"}, Case{44.0, "RAS"}, Case{-30.0, "RAS"},
                        Case{50.0, "RSP"}}) {
    SCOPED_TRACE(c.degrees);
    const double t = c.degrees * kDegree;
    // Turned about left-right: y and z mix.
    const double m[3][3] = {{1, 0, 0}, {0, std::cos(t), -std::sin(t)}, {0, std::sin(t), std::cos(t)}};
    AnatomicalAxes axes;
    ASSERT_TRUE(MatchAnatomicalAxes(m, &axes));
    EXPECT_EQ(OrientationLetters(axes), c.letters);
    const double expected = c.degrees > 45.0 ? 90.0 - c.degrees : std::fabs(c.degrees);
    EXPECT_NEAR(axes.obliquity_degrees, expected, 1e-6);
  }
}

TEST(AnatomicalAxes, DegenerateMatricesAreNotMatched) {
  const double zero_column[3][3] = {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}};
  const double parallel[3][3] = {{1, 2, 0}, {0, 0, 0}, {0, 0, 1}};
  const double not_finite[3][3] = {{NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const auto* m : {zero_column, parallel, not_finite}) {
    AnatomicalAxes axes;
    EXPECT_FALSE(MatchAnatomicalAxes(m, &axes));
  }
}

}  // namespace
