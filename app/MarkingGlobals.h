#pragma once
// The volume being marked and the range chosen for it, shared by the main window, the range
// dialog and the point file.
#include "marking/volume/marked_volume.h"

extern MarkedVolume* scn;     // loaded volume, values 0..255, marked along its axes; owned here
extern int orientation;       // 0 sagittal, 1 axial (as acquired)
extern int minslice;          // first y to be marked
extern int maxslice;          // last y to be marked
extern int number_of_slices;  // how many slices are marked, 2..20
