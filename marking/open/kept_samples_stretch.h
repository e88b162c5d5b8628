#pragma once
// The second pass of a read that keeps a volume's stored samples in the marked volume's own
// values (room for a sample a voxel) after the first pass gathered their range: each sample turned
// into its stretched byte by the value rule and the open's stretch, in place from the front.
#include <vector>

#include "import/nifti_values.h"
#include "marking/open/value_stretch.h"
#include "marking/volume/marked_volume.h"

// For samples of 8 or 16 bits, the byte of every bit pattern they can hold, by the conversion and
// the stretch; empty for wider samples, which are converted block by block.
std::vector<unsigned char> ByteOfEverySample(const NiftiValueRange& range,
                                             const ValueMapping& mapping,
                                             const ValueStretch& stretch, int bits);

// Turns the samples of `bytes_per_voxel` kept in volume->values (this machine's byte order; every
// one already added to `range`) into stretched bytes, counts them and gives back the room beyond
// one byte a voxel. *values says how the rule converted them.
void StretchKeptSamples(const NiftiValueRange& range, int bytes_per_voxel, MarkedVolume* volume,
                        ValueMapping* values);
