#pragma once
// Reading a volume's samples straight into a MarkedVolume, stretched as the open stretches them:
// every sample becomes the 16-bit value that the conversion to a 16-bit SCN scene gives it, read
// back unsigned; the largest of them (never below 0) is mapped to 255 by LinearStretch3's rule
// (0..max onto 0..255). A first pass over the file finds that largest value and a second writes
// the stretched bytes, so only the one byte per voxel that is kept is ever held, besides a small
// block buffer.
#include <cstdint>
#include <functional>

#include "marking/volume/marked_volume.h"
#include "imagecore/read_status.h"
#include "imagecore/scene.h"
#include "import/sample_conversion.h"

// Told the bytes read so far and the bytes the whole read will take; called often, so it should
// return quickly.
using ReadProgress = std::function<void(int64_t bytes_read, int64_t bytes_total)>;

// Where and how a volume's samples are stored in a file.
struct StoredSamples {
  int fd;            // open for reading; left open
  int64_t offset;    // byte offset of the first sample
  StoredSize size;   // columns, rows and slices, the first fastest
  SampleKind kind;   // sample type as stored (SCN: kUnsigned8 or kSigned16, both little-endian)
  bool swap;         // the samples' bytes are in the other order than the host's
  bool flip_rows;    // each slice's rows are stored last first (as Analyze stores them)
  bool short_fails;  // a file too short fails with the import's read error; otherwise the
                     // samples missing at the end are 0, as an SCN scene reads them
};

// Fills the new *volume (of samples.size, owned by the caller) from the file and counts its
// values. On failure *volume is null and the status is the one the original read would give:
// for an Analyze image too short, status 4 "** read error.".
ReadStatus ReadStretchedSamples(const StoredSamples& samples, MarkedVolume** volume,
                                const ReadProgress& progress);

// The same stretch applied to a scene in memory (the int voxels as an SCN read gives them, or
// any reader's): its maximum (never below 0) maps to 255. The voxel sizes are carried over.
ReadStatus MarkedVolumeFromScene(const Scene* scene, MarkedVolume** volume);
