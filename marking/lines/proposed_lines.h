#pragma once
// Lines placed on a plane: where the automatic mid-sagittal proposal (or any plane given in the
// stored voxel coordinates) crosses each marked slice.
#include <string>

#include "marking/volume/slice_axes.h"
#include "marking/volume/slice_line.h"
#include "imagecore/msp_proposal.h"

// The column where the plane normal . (x, y, z) = offset crosses row `row` of slice `slice`, in
// the marked slice's coordinates (not rounded). False when the plane runs along the slice's rows
// and so crosses no single column.
bool PlaneColumnAt(const double normal[3], double offset, const SliceAxes& axes, StoredSize stored,
                   double row, double slice, double* column);

// Moves both end points of lines[0..count-1] onto the plane: each end point keeps its row and its
// slice and takes the plane's column there, rounded to the nearest whole column (as the keys move
// them) and kept within the slice's first and last column. Returns false, changing no line, when
// the plane crosses no single column of some end point's row.
bool PlaceLinesOnPlane(const double normal[3], double offset, const SliceAxes& axes,
                       StoredSize stored, SliceLine* lines, int count);

// True when every voxel size of `volume` is a finite number above 0. A volume whose file gives
// others (an SCN header may) is proposed for as if its voxels were 1 mm cubes.
bool HasUsableVoxelSizes(const VolumeSamples& volume);
// `volume` as the proposal measures it: its own voxel sizes when usable, else 1 mm cubes.
VolumeSamples MeasuredSamples(const VolumeSamples& volume);
// What the window's log and the command line's report say of such a volume.
extern const char kCubicVoxelsNote[];

// Estimates the mid-sagittal plane of `volume` (its left-right axis is the one the marked slices'
// columns run along; cubic voxels unless HasUsableVoxelSizes) and places lines[0..count-1] on it.
// *proposal receives the estimate: its mirror similarity, or, when not found, why. Returns false,
// changing no line, when no plane is found (invalid axes are refused too) or the plane found
// cannot be placed.
bool ProposeLines(const VolumeSamples& volume, const SliceAxes& axes, SliceLine* lines, int count,
                  MidPlaneProposal* proposal);

// What the user is told about a proposal for `count` lines of `volume`: the log's lines (each
// ending in a line feed) and the status bar's text. The log gives the mirror similarity with two
// decimals and, below kReliableMirrorSimilarity, says to check the lines closely, as the status bar
// then does too; a refusal is given with its reason and the lines unchanged; voxels taken as cubes
// are mentioned.
struct ProposalNotice {
  std::string log;
  std::string status;
};
ProposalNotice DescribeProposal(const VolumeSamples& volume, const MidPlaneProposal& proposal,
                                bool placed, int count);
