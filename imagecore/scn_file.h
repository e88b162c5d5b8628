#pragma once
// The SCN volume file: a text header ("SCN", sizes, voxel sizes, depth) and raw little-endian
// samples.
#include "imagecore/scene.h"

// Reads the SCN file at `path` into a new scene owned by the caller, with max_value computed.
// Never returns null: a file that cannot be opened or is not SCN ends the process.
Scene* ReadScene(const char* path);

// Writes `scene` to `path` at the smallest depth that holds its values (8, 16 or 32; 32 when a
// voxel is negative) and stores its maximum into max_value. A failure ends the process.
void WriteScene(Scene* scene, const char* path);
