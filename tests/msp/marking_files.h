#pragma once
// Point files of known planes for the dorvane-msp tests, written as the application writes them.
#include <cstdio>
#include <string>
#include <vector>

#include "marking/points/point_file.h"

// A folder of its own under the test temp folder for the calling test, removed with everything in
// it when the test program ends.
std::string TestFolder();

// Writes `points` (upper, lower, upper, lower, ...) as a point file at `path`.
void WritePointFile(const std::string& path, const std::vector<VoxelPoint>& points);

// Writes `text` verbatim at `path`.
void WriteText(const std::string& path, const std::string& text);

// Everything written to `file` (a temporary file the command reported on) so far.
std::string StreamContents(std::FILE* file);

struct Vec3 {
  double x, y, z;
};

// Marked end points of the plane normal . p = offset, in millimetres, as an expert marks it:
// `slices` slices evenly spread over y 20..160 mm, each with an end point at x = 0 and at
// x = 240 mm, z on the plane. With `noise` the points move along the normal by +noise and
// -noise in a pattern that leaves the least-squares plane where it is (the moves sum to zero and
// are uncorrelated with x and y), so the fit's RMS and largest distance are exactly `noise`.
// The points are returned in voxels of the given voxel sizes.
std::vector<VoxelPoint> MarkedPlane(Vec3 normal, double offset, double noise, Vec3 voxel_size,
                                    int slices = 20);
