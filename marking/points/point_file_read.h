#pragma once
// Reading a point file back: the inverse of FormatPointFile, for every tool that works on saved
// markings. A file that does not have exactly the written form is refused with the file's name,
// the line and what is wrong, never read into numbers that were not in it.
#include <string>
#include <vector>

#include "marking/points/point_file.h"
#include "imagecore/read_status.h"

// One saved line: its upper and its lower end point, as written.
struct PointFileLine {
  VoxelPoint upper;
  VoxelPoint lower;
};

// The status a refused point file carries (the command-line tools end with it).
constexpr int kPointFileRefused = 2;

// Largest coordinate magnitude accepted: far beyond any volume's voxel index, small enough that
// sums of squares over a file stay finite.
constexpr double kPointFileCoordinateLimit = 1e9;

// Parses the text of a point file named `name`. The first line is the number of lines that
// follow (0 or more); each following line holds six numbers, the upper end point's x y z and the
// lower end point's x y z, separated by spaces or tabs. A final line break, a carriage return
// before a line break and blank lines after the last line are accepted. On success fills `lines`
// (replacing its content) and returns ok; otherwise returns kPointFileRefused with a message
// "NAME:LINE: what is wrong" and leaves `lines` empty.
ReadStatus ParsePointFile(const std::string& text, const std::string& name,
                          std::vector<PointFileLine>* lines);

// Reads and parses the file at `path`. A file that cannot be read is refused with
// "PATH: cannot be read (reason)".
ReadStatus ReadPointFile(const std::string& path, std::vector<PointFileLine>* lines);

// All end points of `lines`, upper then lower for each line, as MarkedVoxels orders them.
std::vector<VoxelPoint> PointFileEndPoints(const std::vector<PointFileLine>& lines);
