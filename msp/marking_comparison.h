#pragma once
// Two saved markings of the same volume compared: the figures by which two experts, or an expert
// and an automatic method, are judged to agree.
#include <string>

#include "imagecore/read_status.h"
#include "msp/marking_planes.h"
#include "msp/plane_geometry.h"
#include "marking/open/volume_geometry.h"

struct MarkingComparison {
  bool in_millimetres = false;  // with a volume: every distance in mm, else in voxels
  double angle_degrees = 0;     // between the two fitted planes, 0 to 90
  // Across the volume's extent (voxel centres 0 to size - 1 on each axis), or without a volume
  // across the box that holds the points of both files; see SeparationAcrossBox.
  PlaneSeparation planes;
  double a_points_from_b = 0;  // mean distance of the first file's points from the second plane
  double b_points_from_a = 0;  // and the other way round
};

// Compares two markings already fitted (in millimetres with a `volume`, which may be null, as
// FitMarkingPlanes fitted them with it).
MarkingComparison CompareMarkingPlanes(const MarkingPlanes& a, const MarkingPlanes& b,
                                       const VolumeGeometry* volume);

// Reads and fits the point files `a` and `b` (in millimetres with a `volume`, which may be null)
// and compares their planes. A file that is refused by FitMarkingPlanes refuses the pair with its
// message; `comparison` is then unspecified.
ReadStatus CompareMarkings(const std::string& a, const std::string& b, const VolumeGeometry* volume,
                           MarkingComparison* comparison);
