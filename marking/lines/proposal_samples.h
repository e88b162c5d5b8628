#pragma once
// The marked volume as the automatic proposal reads it, so that the window's G and the command
// line's propose search the very same samples.
#include "imagecore/volume_samples.h"
#include "marking/volume/marked_volume.h"

// A view of `volume`'s stored bytes with its stored sizes and voxel sizes; valid while the
// volume is.
VolumeSamples ProposalSamples(const MarkedVolume& volume);
