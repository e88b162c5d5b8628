#include "app/MarkingGlobals.h"

MarkedVolume* scn = nullptr;
int orientation = 0;
int minslice = 0;
int maxslice = 0;
int number_of_slices = 0;
