#pragma once
// The SCN volume file: a text header ("SCN", sizes, voxel sizes, depth) and raw little-endian
// samples.
#include "imagecore/read_status.h"
#include "imagecore/scene.h"

// What an SCN header declares, and where its samples begin.
struct SceneHeader {
  int xsize = 0, ysize = 0, zsize = 0;  // each at least 1, their product within 32-bit signed
  float dx = 0, dy = 0, dz = 0;         // voxel sizes
  int depth = 0;         // 8 or 16 (unsigned samples); any other value is read as signed 32-bit
  long data_offset = 0;  // byte offset of the first sample in the file
};

// Reads and checks the header of the SCN file at `path` into *header without touching the samples
// or allocating anything; prints nothing and leaves nothing open. On failure the status holds
// the message ReadScene would print and *header may be partly filled.
ReadStatus TryReadSceneHeader(const char* path, SceneHeader* header);

// Refuses, with status 2 and "<path> is shorter than its header says (<have> of <need> bytes)",
// a file that ends before the last sample its header declares: a cut copy would otherwise be
// marked as if its missing samples were black. The readers of whole volumes for marking and for
// their geometry ask it; ReadScene itself keeps reading what is there.
ReadStatus CheckSceneLength(const char* path, const SceneHeader& header);

// Reads the SCN file at `path` into a new scene owned by the caller (*scene), with max_value
// computed, and its header into *header when given. Samples missing at the end of a short file
// stay 0. On failure *scene is null, nothing is left allocated or open, and the status is -1
// with ReadScene's message: "Error:Cannot open file in ReadScene", "Error:Not a regular file in
// ReadScene" (a FIFO, socket or device, never waited on), "Input scene must be SCN", a header
// check, or an allocator's refusal.
ReadStatus TryReadScene(const char* path, Scene** scene, SceneHeader* header = nullptr);

// The process-ending form: returns the scene, or prints the failure and exits with status -1.
// Prints a warning on standard output when the samples are read as 32-bit.
Scene* ReadScene(const char* path);

// Writes `scene` to `path` at the smallest depth that holds its values (8, 16 or 32; 32 when a
// voxel is negative) and stores its maximum into max_value. A failure ends the process.
void WriteScene(Scene* scene, const char* path);
