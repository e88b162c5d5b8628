#pragma once
// Where the initial lines go when a volume is opened.
#include "marking/volume/slice_line.h"

// How many slices the range dialog lets the user mark (up to kMaxMarkedSlices), and how many it
// offers first.
constexpr int kFewestMarkedSlices = 2;
constexpr int kDefaultMarkedSlices = 5;

// The range to mark: the first and last row of the range dialog's preview (each a y of the
// volume, that is a slice) and the number of slices between them.
struct MarkedRange {
  int first_row;
  int last_row;
  int slices;
};

// The range dialog's choice before any key is pressed, for a preview of `preview_rows` rows (the
// volume's number of slices): first row preview_rows / 4, last row preview_rows / 2 (integer
// division), kDefaultMarkedSlices slices.
MarkedRange DefaultMarkedRange(int preview_rows);

// The y of slice i of n evenly spaced over minslice..maxslice: minslice + trunc(i * q) with
// q = (maxslice - minslice + 1) / n in 64-bit floating point, truncated toward zero. maxslice
// may be below minslice (the slices then run downward). n must be at least 1.
int MarkedSliceY(int minslice, int maxslice, int n, int i);
// True when MarkedSliceY gives the n slices from minslice to maxslice n different rows; else two
// slices would share one, and a marking of them could not define a plane.
bool MarkedSlicesDistinct(int minslice, int maxslice, int n);

// Fills lines[0..n-1] with vertical lines in the middle of slice images of ncols x nrows: both
// columns ncols/2 - 1 (integer division; 0 for a one-column slice), rows 0 and nrows - 1, and
// each slice's y from MarkedSliceY.
void PlaceInitialLines(SliceLine* lines, int n, int minslice, int maxslice, int ncols, int nrows);

// Puts lines[0..n-1] back where an open places them on their slices, keeping each slice's y: as
// PlaceInitialLines does for slice images of ncols x nrows.
void CentreLines(SliceLine* lines, int n, int ncols, int nrows);
