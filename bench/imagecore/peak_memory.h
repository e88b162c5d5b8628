#pragma once
// Peak resident memory of one re-slicing, measured in the benchmark's own process.

// Re-slices a 256^3 volume and prints the growth of the peak resident set against the sizes of
// the input and the output. Returns the process exit status.
int RunAxialToSagittalPeakMemory();
