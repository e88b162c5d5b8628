#pragma once
// An automatic estimate of the mid-sagittal plane of a head volume from its left-right symmetry.
//
// The volume is read as profiles: lines of voxels along the left-right axis, one for each voxel of
// the other two axes (on a grid). Each profile's mirror centre is where it best matches its own
// reflection, and a robust plane fit through those centres gives the plane; outliers (a tumour, a
// lopsided cut of the neck) lose their weight in the fit. Two passes:
//   1. global: the centre of each whole profile's symmetry, searched over the middle half of the
//      axis, which finds the head's midline whatever the textures inside;
//   2. local: the centre of a narrow window, a few voxels about the first plane, that correlates
//      best with its own reflection; this locks onto the dark gap between the hemispheres,
//      symmetric on its own, rather than onto the outline of the skull. Run twice, narrowing.
// The result is a plane normal . (x, y, z) = offset in the volume's voxel coordinates.
#include <string>

// A read-only view of a stored volume: x fastest, then y, then z, with no padding.
struct VolumeSamples {
  const void* data;
  int sample_bytes;                // 1 (unsigned char), 2 (unsigned short) or 4 (int)
  int size[3];                     // x, y, z
  double voxel_mm[3] = {1, 1, 1};  // voxel sizes along x, y and z, millimetres
};

// The mirror similarity from which a proposal is taken as reliable: below it the plane is still
// given, but it should be checked by eye before it is used.
constexpr double kReliableMirrorSimilarity = 0.8;

struct MidPlaneProposal {
  bool found = false;   // false when too little of the volume stands out from its background
  std::string refusal;  // when not found: why, in one line
  // Meaningful only when found.
  double normal[3] = {0, 0, 0};  // unit length, its left-right component positive
  double offset = 0;             // normal . p = offset for every p on the plane
  double similarity = 0;         // mirror similarity 0..1, the confidence in the plane
  int profiles_used = 0;         // profiles that carried weight in the final fit
  bool reliable() const { return found && similarity >= kReliableMirrorSimilarity; }
};

// Estimates the plane of `volume` whose left-right axis is `left_right_axis` (0 x, 1 y, 2 z). The
// head's midline is looked for in the middle half of that axis. Leaves the volume unchanged.
MidPlaneProposal ProposeMidPlane(const VolumeSamples& volume, int left_right_axis);
