/*
 * Wraps the marked volume's values, stored size and dx, dy, dz spacing into VolumeSamples for the
 * proposal.
 */
#include "marking/lines/proposal_samples.h"

VolumeSamples ProposalSamples(const MarkedVolume& volume) {
  VolumeSamples samples{
      volume.values, 1, {volume.stored.size[0], volume.stored.size[1], volume.stored.size[2]}};
  samples.voxel_mm[0] = volume.dx;
  samples.voxel_mm[1] = volume.dy;
  samples.voxel_mm[2] = volume.dz;
  return samples;
}
