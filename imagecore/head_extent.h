#pragma once
// Where the head lies in a volume, and whether the volume shows a head at all: the checks that let
// the mid-plane proposal refuse an empty volume, a volume of one grey value or a volume of noise
// instead of proposing a plane through nothing.
#include <string>

#include "imagecore/volume_samples.h"

struct HeadExtent {
  std::string refusal;              // empty when a head was found; else one line saying why not
  float threshold = 0;              // intensities above it belong to the head
  double centre_mm[3] = {0, 0, 0};  // the centre of the head's voxels
  int low[3] = {0, 0, 0};           // the box of the head's stored voxels (inclusive)
  int high[3] = {0, 0, 0};
};

// The intensity that separates the head from its background in `volume` (the threshold between
// two classes of a sparse sample of its voxels with the largest variance between them), and the
// head above it, which must be a solid object: enough of the volume, with most of its voxels
// inside it rather than on its surface (noise, above the threshold here and there, is all
// surface). On a large volume only every second (third, ...) voxel along each axis is looked at,
// its neighbours the next such voxels. The volume must be readable (see ProposeMidPlane) and is
// left unchanged.
HeadExtent FindHead(const VolumeSamples& volume);
