// The sample phantoms marked on their midline with real key presses: each end point is moved to
// the column where the phantom's known midline plane crosses its row, the marks are saved, and
// the plane fitted through the saved points lies within one voxel of the known plane.
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/MarkingGlobals.h"
#include "marking/points/plane_fit.h"
#include "marking_keys_fixture.h"

namespace {

class PhantomMidlineTest : public MarkingKeysTest,
                           public ::testing::WithParamInterface<PhantomCase> {
 protected:
  // The column at which the known plane crosses `row` of the slice at y `slice` of the marked
  // volume, worked out from the point file's coordinates of (column, row, slice).
  int MidlineColumn(const KnownPlane& p, int row, int slice) const {
    if (orientation == Orientation::kSagittal) {  // (x, y, z) = (row, slice, column)
      return static_cast<int>(std::lround((p.d - p.a * row - p.b * slice) / p.c));
    }
    // Axial: (x, y, z) = (zsize - column - 1, row, ysize - slice - 1).
    const double x = (p.d - p.b * row - p.c * (scn->ysize - slice - 1)) / p.a;
    return static_cast<int>(std::lround(scn->zsize - 1 - x));
  }

  // Presses the key of the pair that moves `column` to `target`.
  void MoveTo(double column, int target, int left_key, int right_key) {
    const int steps = target - static_cast<int>(column);
    if (steps == 0) return;
    ASSERT_TRUE(Press(steps < 0 ? left_key : right_key, wxMOD_NONE, std::abs(steps)));
  }

  static std::vector<VoxelPoint> ReadPoints(const std::string& path) {
    std::ifstream in(path);
    int count = 0;
    in >> count;
    std::vector<VoxelPoint> points(2 * count);
    for (VoxelPoint& p : points) in >> p.x >> p.y >> p.z;
    return points;
  }
};

TEST_P(PhantomMidlineTest, PlaneFittedThroughTheMarksIsTheKnownMidline) {
  const PhantomCase& c = GetParam();
  const KnownPlane known = ReadKnownPlane(c.name);
  OpenSamplePhantom(c);
  ASSERT_EQ(frame->loaded, 1);

  for (int i = 0; i < number_of_slices; ++i) {
    SCOPED_TRACE(testing::Message() << "slice " << i);
    ASSERT_EQ(frame->active_slice, i);
    SliceLine& line = frame->lines[i];
    const int upper = MidlineColumn(known, 0, line.slice);
    const int lower = MidlineColumn(known, static_cast<int>(line.lower_row), line.slice);
    MoveTo(line.upper_col, upper, 'a', 's');
    MoveTo(line.lower_col, lower, 'z', 'x');
    ASSERT_EQ(line.upper_col, upper);
    ASSERT_EQ(line.lower_col, lower);
    ASSERT_TRUE(Press(WXK_RIGHT));
  }
  wxTEST_DIALOG(ASSERT_TRUE(Press(WXK_RETURN)), ExpectSavedBox());

  const std::vector<VoxelPoint> points = ReadPoints(folder + "/" + c.name + "_msp.txt");
  ASSERT_EQ(points.size(), 2u * c.range.number_of_slices);
  const PlaneFit fit = FitPlane(points);
  ASSERT_EQ(fit.status, PlaneFitStatus::kFitted);
  // Where the fitted plane passes each marked point, the known plane is less than a voxel away:
  // that bounds both the angle and the offset over the marked region.
  for (const VoxelPoint& p : points) {
    const double off = fit.normal[0] * p.x + fit.normal[1] * p.y + fit.normal[2] * p.z - fit.offset;
    const VoxelPoint on{p.x - off * fit.normal[0], p.y - off * fit.normal[1],
                        p.z - off * fit.normal[2]};
    EXPECT_LT(std::abs(known.a * on.x + known.b * on.y + known.c * on.z - known.d), 1.0)
        << p.x << " " << p.y << " " << p.z;
  }
  // The log line reports the same fit.
  EXPECT_EQ(LastLogLine() + "\n", wxString::FromUTF8(PlaneFitLogLine(fit)));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, PhantomMidlineTest,
    ::testing::Values(PhantomCase{"phantom_sagittal", "scn", Acquired::kSagittal, {16, 111, 8}},
                      PhantomCase{"phantom_axial", "hdr", Acquired::kAxial, {8, 71, 8}}),
    [](const ::testing::TestParamInfo<PhantomCase>& info) { return std::string(info.param.name); });

}  // namespace
