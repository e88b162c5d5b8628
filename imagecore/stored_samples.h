#pragma once
// Reading a VolumeSamples view at its own sample width, in one place for every reader of it.
#include "imagecore/volume_samples.h"

// Calls `use(data)` with the volume's samples as a typed pointer: unsigned char, unsigned short or
// int for a sample width of 1, 2 or 4 (the caller has checked that it is one of them).
template <typename Use>
void WithStoredSamples(const VolumeSamples& volume, Use use) {
  switch (volume.sample_bytes) {
    case 1:
      use(static_cast<const unsigned char*>(volume.data));
      break;
    case 2:
      use(static_cast<const unsigned short*>(volume.data));
      break;
    default:
      use(static_cast<const int*>(volume.data));
      break;
  }
}
