#pragma once
// Lines placed on a plane: where the automatic mid-sagittal proposal (or any plane given in the
// stored voxel coordinates) crosses each marked slice.
#include "marking/volume/slice_axes.h"
#include "marking/lines/slice_line.h"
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

// Estimates the mid-sagittal plane of `volume` (stored with the sizes in `stored`; its left-right
// axis is the one the marked slices' columns run along) and places lines[0..count-1] on it.
// Returns false, changing no line, when no plane is found or it cannot be placed.
bool ProposeLines(const VolumeSamples& volume, const SliceAxes& axes, SliceLine* lines, int count);
