#include "msp/proposed_marking.h"

#include "marking/lines/proposal_samples.h"
#include "marking/lines/proposed_lines.h"

ProposedMarking ProposeMarking(const MarkedVolume& volume, const MarkedRange& range) {
  ProposedMarking marking;
  marking.lines.resize(range.slices);
  // Slice images run along z (columns) and x (rows) of the marked volume, as the open places them.
  PlaceInitialLines(marking.lines.data(), range.slices, range.first_row, range.last_row,
                    volume.zsize, volume.xsize);
  marking.plane = ProposeMidPlane(ProposalSamples(volume), volume.axes.column.axis);
  if (marking.plane.found) {
    marking.placed = PlaceLinesOnPlane(marking.plane.normal, marking.plane.offset, volume.axes,
                                       volume.stored, marking.lines.data(), range.slices);
  }
  return marking;
}
