#pragma once
// Phantoms written as files: a NIfTI volume with a chosen storage direction, and the known plane as
// the point file the window would write for a marking exactly on it. Shared by make_phantoms and
// the sample study.
#include <string>

#include "imagecore/scene.h"
#include "marking/volume/slice_axes.h"
#include "samples/phantom.h"

// Where the stored x, y and z run in the scanner's x (right), y (front), z (up): +1 or -1 each.
struct StoredDirections {
  double along[3];
};
// x towards the patient's left, y towards the back, z upwards (as the Analyze sample reads back).
constexpr StoredDirections kStoredLeftBackUp = {{-1.0, -1.0, 1.0}};

// Writes the phantom `s` as NIfTI-1 at `path` (.nii or .nii.gz), centred on the scanner's origin,
// its axes along `directions`. False when it cannot be written.
bool WriteNiftiPhantom(const std::string& path, const Scene* s, StoredDirections directions);

// The known plane as a point file, marked as the window marks a volume cut along `axes`: the
// range dialog's first range, every end point exactly on the plane (its column not rounded), so
// that any other marking can be measured against the truth. False when it cannot be written.
bool WriteKnownMarking(const std::string& path, const MidlinePlane& p, const SliceAxes& axes,
                       const Scene* s);
