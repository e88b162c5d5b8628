/*
 * Pins the exact text and CSV made for a plane fit and for a comparison of two markings, from
 * hand-filled structs so that every printed digit can be checked. A fit's text shows the
 * millimetre and scanner lines only when the fit has them, while its CSV line keeps their cells
 * empty so every line has every column. A comparison switches its unit word, and its separation
 * line and cells, on whether it is in millimetres and whether the separation was measured.
 */
#include "msp/report_format.h"

#include <gtest/gtest.h>

namespace {

// Fills a fitted result as given; the normal is not normalised here, so the report must print
// exactly these numbers.
PlaneFit Fitted(double nx, double ny, double nz, double offset, double rms, double max) {
  PlaneFit fit;
  fit.status = PlaneFitStatus::kFitted;
  fit.normal[0] = nx;
  fit.normal[1] = ny;
  fit.normal[2] = nz;
  fit.offset = offset;
  fit.rms_distance = rms;
  fit.max_distance = max;
  return fit;
}

// Four points give the count in the first line; all three fits are filled, and only the two flags
// decide which of the millimetre and scanner fits the report may use.
MarkingPlanes Planes(bool millimetres, bool scanner) {
  MarkingPlanes planes;
  planes.voxels.assign(4, VoxelPoint{0, 0, 0});
  planes.in_voxels = Fitted(0.04, -0.03, 0.99875, 48.07, 0.31, 0.625);
  planes.has_millimetres = millimetres;
  planes.in_millimetres = Fitted(0.0375, -0.0450123, 0.998281, 72.1, 0.4, 0.9);
  planes.has_scanner = scanner;
  // -1e-9 must come out as 0.000000, without the minus sign that plain six-decimal printing would
  // leave on it.
  planes.in_scanner = Fitted(-1e-9, 0.5, 0.866025, -3.25, 0.4, 0.9);
  return planes;
}

TEST(MspReport, FitTextAndCsv) {
  EXPECT_EQ(FitReportText("a_msp.txt", Planes(true, true)),
            "a_msp.txt: 4 points\n"
            "  voxels:      normal (0.040000, -0.030000, 0.998750), offset 48.0700, RMS 0.3100, "
            "max 0.6250 voxels\n"
            "  millimetres: normal (0.037500, -0.045012, 0.998281), offset 72.1000, RMS 0.4000, "
            "max 0.9000 mm\n"
            "  scanner:     normal (0.000000, 0.500000, 0.866025), offset -3.2500, RMS 0.4000, "
            "max 0.9000 mm\n");
  // With neither flag set, only the voxel line follows the count.
  EXPECT_EQ(FitReportText("a_msp.txt", Planes(false, false)),
            "a_msp.txt: 4 points\n"
            "  voxels:      normal (0.040000, -0.030000, 0.998750), offset 48.0700, RMS 0.3100, "
            "max 0.6250 voxels\n");
  EXPECT_EQ(FitCsvHeader(),
            "file,points,voxel_nx,voxel_ny,voxel_nz,voxel_offset,voxel_rms,voxel_max,mm_nx,mm_ny,"
            "mm_nz,mm_offset,mm_rms,mm_max,scanner_nx,scanner_ny,scanner_nz,scanner_offset,"
            "scanner_rms,scanner_max\n");
  // Fields missing for want of a volume stay empty, so that every line has every column.
  EXPECT_EQ(FitCsvLine("a,\"b\"_msp.txt", Planes(true, false)),
            "\"a,\"\"b\"\"_msp.txt\",4,0.040000,-0.030000,0.998750,48.070000,0.310000,0.625000,"
            "0.037500,-0.045012,0.998281,72.100000,0.400000,0.900000,,,,,,\n");
}

TEST(MspReport, ComparisonTextAndCsv) {
  MarkingComparison c;
  c.in_millimetres = true;
  c.angle_degrees = 2.5;
  c.planes.measured = true;
  c.planes.mean = 0.75;
  c.planes.largest = 3.125;
  c.a_points_from_b = 0.5;
  c.b_points_from_a = 0.625;
  EXPECT_EQ(ComparisonReportText("a", "b", c),
            "a and b:\n"
            "  angle between the planes: 2.5000 degrees\n"
            "  distance between the planes across the volume: mean 0.7500, largest 3.1250 mm\n"
            "  mean distance of the points from the other plane: first 0.5000, second 0.6250 "
            "mm\n");
  EXPECT_EQ(ComparisonCsvHeader(),
            "first,second,unit,angle_degrees,planes_mean_distance,planes_largest_distance,"
            "first_points_from_second_plane,second_points_from_first_plane\n");
  EXPECT_EQ(ComparisonCsvLine("a", "b", c),
            "a,b,mm,2.500000,0.750000,3.125000,0.500000,0.625000\n");

  // In voxels the unit word becomes voxel. An unmeasured separation leaves its two CSV cells
  // empty, and its text line says why and speaks of the points' extent rather than the volume.
  c.in_millimetres = false;
  c.planes.measured = false;
  // A newline in a name forces CSV quoting, just as a comma or a quote does.
  EXPECT_EQ(ComparisonCsvLine("a", "b\nc", c), "a,\"b\nc\",voxel,2.500000,,,0.500000,0.625000\n");
  EXPECT_EQ(ComparisonReportText("a", "b", c),
            "a and b:\n"
            "  angle between the planes: 2.5000 degrees\n"
            "  distance between the planes across the points' extent: not measured (a plane "
            "runs along the axis the other crosses)\n"
            "  mean distance of the points from the other plane: first 0.5000, second 0.6250 "
            "voxels\n");
}

}  // namespace
