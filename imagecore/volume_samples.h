#pragma once
// A stored volume's samples as the searches over a head read them (the midline proposal, the head's
// extent, the mirror levels), without a copy.

// A read-only view of a stored volume: x fastest, then y, then z, with no padding.
struct VolumeSamples {
  const void* data;
  int sample_bytes;                // 1 (unsigned char), 2 (unsigned short) or 4 (int)
  int size[3];                     // stored x, y, z
  double voxel_mm[3] = {1, 1, 1};  // voxel sizes along stored x, y, z (positive)
};
