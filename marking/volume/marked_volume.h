#pragma once
// The volume being marked, held as display needs it: every voxel already stretched to 0..255 in
// one byte, in the order the file stores it. A marked slice, the range preview and the reference
// intensity are read straight from it through the volume's SliceAxes, so no re-sliced copy of the
// volume is ever made.
//
// Its sizes keep the names of the re-sliced volume they stand for: a marked slice is the y-slice
// of a volume of xsize x ysize x zsize (rows x slices x columns), cut at y, with columns along z
// and rows along x.
#include <cstdint>
#include <memory>

#include "marking/volume/slice_axes.h"
#include "imagecore/read_status.h"
#include "imagecore/scene.h"

struct MarkedVolume {
  unsigned char* values;  // stored.size[0] * [1] * [2] voxels, 0..255, x fastest; owned
  StoredSize stored;      // sizes of the volume as stored
  float dx, dy, dz;       // voxel sizes as stored
  SliceAxes axes;         // how a marked slice runs through the stored volume
  int xsize;              // rows of a marked slice
  int ysize;              // number of slices
  int zsize;              // columns of a marked slice
  int64_t counts[256];    // how many voxels hold each value
};

// Returns, in *volume, a new volume of the given stored size owned by the caller, its values not
// yet set (the caller writes every one), its counts zero and its axes those of the volume used as
// read. Its values have room for `room_per_voxel` bytes a voxel, for a reader that uses them as
// its buffer first and shrinks them after (ShrinkMarkedValues). On failure (a size below 1, a
// voxel count beyond 32-bit signed, memory) *volume is null and the status says why, as the image
// core's allocators do.
ReadStatus CreateMarkedVolume(StoredSize stored, MarkedVolume** volume, int room_per_voxel = 1);
// Gives back the room beyond one byte a voxel.
void ShrinkMarkedValues(MarkedVolume* volume);
// Releases the volume and sets the caller's pointer to null; null is left alone.
void DestroyMarkedVolume(MarkedVolume*& volume);

// A volume owned by whoever holds it, released with it.
struct MarkedVolumeRelease {
  void operator()(MarkedVolume* volume) const { DestroyMarkedVolume(volume); }
};
using OwnedMarkedVolume = std::unique_ptr<MarkedVolume, MarkedVolumeRelease>;

// Sets the axes (which must be valid) and the sizes that follow from them.
void SetMarkedSliceAxes(MarkedVolume* volume, SliceAxes axes);

// Counts the values into volume->counts (readers that count while they write need not call it).
void CountMarkedValues(MarkedVolume* volume);

// Voxel (x, y, z) of the re-sliced volume: the value at column z, row x of slice y.
int MarkedVoxel(const MarkedVolume* volume, int x, int y, int z);

// Slice y (0..ysize-1): a new zsize x xsize image owned by the caller, pixel (c, r) = voxel
// (r, y, c). The same as GetYSlice on the re-sliced volume.
Image* MarkedSlice(const MarkedVolume* volume, int y);

// The range dialog's picture before its own stretch: the z-plane at trunc(0.45 * zsize), a new
// xsize x ysize image owned by the caller, pixel (c, r) = voxel (c, r, z). The same as GetSlice on
// the re-sliced volume.
Image* MarkedRangePreview(const MarkedVolume* volume);

// The value of the n-th brightest voxel, n = voxel count * fraction (fraction clamped to 0..1),
// from the counts. The same as MaximumValue3_no_outlier on the re-sliced volume.
int MarkedRobustMaximum(const MarkedVolume* volume, double fraction);
