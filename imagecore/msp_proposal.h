#pragma once
// An automatic estimate of the mid-sagittal plane of a head volume from its left-right symmetry.
//
// The plane is the one across which the head best matches its own reflection in 3-D: the
// correlation between the edge strength (gradient magnitude) of the head and of its mirror image,
// in millimetres, so that anisotropic voxels and every stored axis order are handled alike. It is
// searched coarse to fine over a pyramid of box averages (about 8, 4, 2 and 1 mm; never finer than
// 1 mm) of the head's box: a grid of tilts of +-30 degrees from the left-right axis and shifts of
// +-15 mm about the head's centre on the coarsest level, then a downhill-simplex climb from the
// best few on each finer level. On the coarser levels the edges are taken relative to the local
// intensity, so that a strong bias field does not mislead the first steps. The correlation
// reached on the finest level is the proposal's confidence.

#include <string>

#include "imagecore/volume_samples.h"

// A proposal whose mirror similarity is below this is unreliable. On real heads moved by rigid
// motions (real_head_proposal_bench: 1 mm, 0.5 mm and 1 x 1 x 3 mm voxels, bias fields up to
// 40 % and noise up to 12 %) the proposals reached 0.51 to 0.78, and planes 10 degrees or 10 mm
// off the true one at most 0.43; a wrong peak, climbed, about 0.2; noise 0.01.
constexpr double kReliableMirrorSimilarity = 0.45;

struct MidPlaneProposal {
  bool found = false;            // false: no head to work on; `refusal` says why
  std::string refusal;           // a clear one-line reason when !found
  double normal[3] = {0, 0, 0};  // unit length, in stored voxel coordinates, left-right part > 0
  double offset = 0;             // normal . (x, y, z) = offset, stored voxel coordinates
  double similarity = 0;         // mirror similarity reached, 0..1
  bool reliable() const { return found && similarity >= kReliableMirrorSimilarity; }
};

// Estimates the plane of `volume` whose left-right axis is `left_right_axis` (0 x, 1 y, 2 z).
// Refuses (found false, with the reason) a volume it cannot read (no data, a size below 8, a sample
// width other than 1, 2 or 4, no such axis, a voxel size not finite and above 0) and one without a
// head: one grey value, too little standing out from the background, or noise. Leaves the volume
// unchanged.
MidPlaneProposal ProposeMidPlane(const VolumeSamples& volume, int left_right_axis);

// The mirror similarity of `volume` across the plane normal . (x, y, z) = offset (stored voxel
// coordinates, any nonzero normal), measured as ProposeMidPlane measures the plane it proposes: a
// marked plane, or one beside the proposal, judged by the same yardstick. -1 for a volume that
// ProposeMidPlane refuses. Leaves the volume unchanged.
double MirrorSimilarityAcross(const VolumeSamples& volume, int left_right_axis,
                              const double normal[3], double offset);
