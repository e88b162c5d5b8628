#pragma once
// Real heads moved inside their grid by known rigid motions, for measuring the mid-plane proposal
// against a plane that is known: the head's own plane, moved with it. Shared by the real-head
// tests and the real-head benchmark.
//
// Millimetres throughout: a volume's stored voxel v lies at v * voxel_mm (voxel 0 at 0).
#include <cstdint>
#include <string>
#include <vector>

#include "imagecore/mirror_similarity.h"
#include "imagecore/msp_proposal.h"

// A head as read from its file, in the anatomical order left-right, front-back, up-down (the
// templates' stored order).
struct SourceHead {
  std::vector<float> values;  // x fastest
  int size[3] = {0, 0, 0};
  double voxel_mm[3] = {1, 1, 1};
  double centre_mm[3] = {0, 0, 0};  // the centre of the head's voxels (above a tenth of the top)
  float bright = 0;                 // the 99th percentile of the head's intensities
  MmPlane header_midline;  // the plane x = 0 of the header's space (the template's midline)
};

// Reads the NIfTI volume at `path` (stored left-right, front-back, up-down, with an sform or
// qform). False, with the reader's message or what is missing in *error, when it cannot.
bool ReadSourceHead(const std::string& path, SourceHead* head, std::string* error);

// Where the real heads are: DORVANE_REAL_HEADS when set, else the build's real_heads folder.
std::string RealHeadsFolder();

// A rigid motion about the source grid's centre: roll about the front-back axis, yaw about the
// up-down axis, pitch about the left-right axis (degrees, applied pitch first), then a shift (mm,
// along left-right, front-back, up-down).
struct HeadMotion {
  double roll_deg = 0, yaw_deg = 0, pitch_deg = 0;
  double shift_mm[3] = {0, 0, 0};
};

// How the copy is stored: stored axis i runs along anatomical axis order[i] (0 left-right, 1
// front-back, 2 up-down) with voxels of voxel_mm[i], size[i] of them (0: as many as cover the
// source grid's extent), the grid's centre on the source grid's. Voxels thicker than the source's
// average the source across their thickness, as a thick slice does.
struct CopyLayout {
  int order[3] = {0, 1, 2};
  double voxel_mm[3] = {1, 1, 1};
  int size[3] = {0, 0, 0};
};

// What the copy suffers besides the motion: a smooth multiplicative bias field of +-bias_share,
// Gaussian noise of noise_share times the head's bright intensity, and a bright ball of
// lesion_radius_mm (0: none) in the left hemisphere. Pseudo-random choices follow `seed`.
struct CopyDamage {
  double bias_share = 0;
  double noise_share = 0;
  double lesion_radius_mm = 0;
  uint32_t seed = 1;
};

// The copy as the marking window holds it: 8-bit samples stretched from 0 to the copy's largest.
// The source is sampled by cubic convolution, which blurs it less than trilinear interpolation.
struct HeadCopy {
  std::vector<unsigned char> bytes;
  int size[3] = {0, 0, 0};
  double voxel_mm[3] = {1, 1, 1};
  int left_right_axis = 0;
  VolumeSamples samples() const;
};

HeadCopy MoveHead(const SourceHead& head, const HeadMotion& motion, const CopyLayout& layout,
                  const CopyDamage& damage);

// Where a point or a plane of the source (its millimetres) lies in the copy's millimetres.
void PointInCopy(const SourceHead& head, const HeadMotion& motion, const CopyLayout& layout,
                 const double source_mm[3], double copy_mm[3]);
MmPlane PlaneInCopy(const SourceHead& head, const HeadMotion& motion, const CopyLayout& layout,
                    const MmPlane& source_plane);

// The proposal's plane in the copy's millimetres.
MmPlane ProposalInMm(const MidPlaneProposal& proposal, const double voxel_mm[3]);

// How far a plane is from the true one: the angle between them (degrees, 0..90) and, at the
// point of the true plane nearest to `centre_mm`, the distance to the other plane (mm).
struct PlaneError {
  double angle_deg = 0;
  double distance_mm = 0;
};
PlaneError ComparePlanes(const MmPlane& plane, const MmPlane& truth, const double centre_mm[3]);
