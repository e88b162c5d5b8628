/*
 * Defines the shared marking state, starting with no volume and no slices.
 */
#include "app/MarkingGlobals.h"

MarkedVolume* scn = nullptr;
Orientation orientation = Orientation::kSagittal;
int minslice = 0;
int maxslice = 0;
int number_of_slices = 0;
