#pragma once
// Where the initial lines go when a volume is opened.
#include "marking/lines/slice_line.h"

// The y of slice i of n evenly spaced over minslice..maxslice: minslice + trunc(i * q) with
// q = (maxslice - minslice + 1) / n in 64-bit floating point, truncated toward zero. maxslice
// may be below minslice (the slices then run downward). n must be at least 1.
int MarkedSliceY(int minslice, int maxslice, int n, int i);

// Fills lines[0..n-1] with vertical lines in the middle of slice images of ncols x nrows: both
// columns ncols/2 - 1 (integer division; 0 for a one-column slice), rows 0 and nrows - 1, and
// each slice's y from MarkedSliceY.
void PlaceInitialLines(SliceLine* lines, int n, int minslice, int maxslice, int ncols, int nrows);
