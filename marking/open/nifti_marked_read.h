#pragma once
// A NIfTI volume read straight into the 8-bit marked volume, in two passes as the other formats
// are read (see stretched_read.h): the first gathers the range of the values, the second converts
// and stretches them block by block, so that no 32-bit copy of the volume is ever made. A gzipped
// file can only be decompressed forwards: its first pass keeps the decompressed voxels, which the
// library's own read holds too, and the second turns them into the kept bytes in the same block.
#include "import/nifti_values.h"
#include "import/nifti_volume.h"
#include "marking/open/stretched_read.h"
#include "marking/volume/marked_volume.h"

// Reads the NIfTI volume at `path` into a new *volume owned by the caller (its voxel sizes
// included), with its header in *header and how its values were converted in *values. The values
// are those of MarkedVolumeFromScene over the scene TryReadNifti gives. On failure *volume is
// null and the status is TryReadNifti's for the same file.
ReadStatus ReadMarkedNifti(const char* path, const ReadProgress& progress, MarkedVolume** volume,
                           NiftiHeader* header, ValueMapping* values);
