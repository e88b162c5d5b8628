#pragma once
// Where the head lies in a volume, and whether the volume shows a head at all: the checks that let
// the mid-plane proposal refuse an empty volume, a volume of one grey value or a volume of noise
// instead of proposing a plane through nothing.
#include <string>

#include "imagecore/mirror_levels.h"

struct HeadExtent {
  std::string refusal;              // empty when a head was found; else one line saying why not
  float threshold = 0;              // intensities above it belong to the head
  double centre_mm[3] = {0, 0, 0};  // the centre of the head's voxels
};

// The intensity that separates the head from its background on `level` (the threshold between two
// classes of a sparse sample of its intensities with the largest variance between them), and the
// head above it, which must be a solid object: enough of the volume, with most of its voxels
// inside it rather than on its surface (noise, above the threshold here and there, is all
// surface). The level must hold its intensities, not yet smoothed: smoothing would join noise.
HeadExtent FindHead(const MirrorLevel& level);
