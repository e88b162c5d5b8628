#pragma once
// The search for the plane across which a head best matches its reflection: over a grid of planes
// on the coarsest level, then climbing from the best few, level by level, to the finest.
#include <vector>

#include "imagecore/mirror_similarity.h"

// Planes near the left-right axis are given by three numbers: the tilts (degrees) of the normal
// from that axis towards the first and the second of the other stored axes, and the shift (mm) of
// the plane along its normal from the head's centre.
struct PlaneFrame {
  int left_right_axis = 0;
  double centre_mm[3] = {0, 0, 0};
};

MmPlane FramePlane(const PlaneFrame& frame, const double tilts_and_shift[3]);

struct MirrorFit {
  MmPlane plane;
  double similarity = 0;  // on the finest level
};

// The plane of best similarity. `levels` holds a comparison per level, finest first. The grid on
// the coarsest spans tilts of +-30 degrees and shifts of +-15 mm; the climbs may go beyond.
MirrorFit SearchMirrorPlane(const std::vector<MirrorComparison>& levels, const PlaneFrame& frame);
