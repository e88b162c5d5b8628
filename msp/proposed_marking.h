#pragma once
// A marking made without the window: the lines an open places for a range, moved onto the
// automatic proposal as G moves them, by the same functions the window calls.
#include <vector>

#include "imagecore/msp_proposal.h"
#include "marking/lines/slice_placement.h"
#include "marking/volume/marked_volume.h"
#include "marking/volume/slice_line.h"

struct ProposedMarking {
  MidPlaneProposal plane;        // the proposal, in the stored voxels
  std::vector<SliceLine> lines;  // range.slices lines, on the plane when `placed`
  bool placed = false;           // false when no plane was found or it crosses no slice's rows
  bool cubic_voxels = false;     // the file's voxel sizes were unusable: 1 mm cubes were taken
};

// Places the initial lines of `range` on `volume` (marked along its axes) and moves them onto the
// proposed mid-sagittal plane, as the window's G does (ProposeLines). The range's rows must lie within the volume's slices and its slices
// within kFewestMarkedSlices..kMaxMarkedSlices.
ProposedMarking ProposeMarking(const MarkedVolume& volume, const MarkedRange& range);
