#pragma once
// The least-squares plane through all current end points, drawn where it crosses the slice on
// screen: the same plane that the log reports after a save, as a line to compare the marks with.
#include "marking/volume/slice_line.h"

// Fits the plane through the end points of lines[0..count-1] and gives, in *out, where it crosses
// the slice of lines[active] at that line's first and last rows (columns not rounded; the slice
// and rows are those of lines[active]). The fit is made in the marked slices' own coordinates,
// which differ from the point file's by swapped and reversed axes only, so it is the same plane.
// Returns false, leaving *out alone, when the points give no plane (fewer than three distinct
// points, or all on one line) or the plane holds the whole row.
bool FittedPlaneLine(const SliceLine* lines, int count, int active, SliceLine* out);
