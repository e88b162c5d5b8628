#include "msp/proposed_marking.h"

#include "marking/lines/proposal_samples.h"
#include "marking/lines/proposed_lines.h"

ProposedMarking ProposeMarking(const MarkedVolume& volume, const MarkedRange& range) {
  ProposedMarking marking;
  marking.lines.resize(range.slices);
  // Slice images run along z (columns) and x (rows) of the marked volume, as the open places them.
  PlaceInitialLines(marking.lines.data(), range.slices, range.first_row, range.last_row,
                    volume.zsize, volume.xsize);
  // The window's own step, so that both take voxel sizes alike (cubes where the file's are unusable).
  const VolumeSamples samples = ProposalSamples(volume);
  marking.placed =
      ProposeLines(samples, volume.axes, marking.lines.data(), range.slices, &marking.plane);
  marking.cubic_voxels = !HasUsableVoxelSizes(samples);
  return marking;
}
