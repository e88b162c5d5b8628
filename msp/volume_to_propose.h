#pragma once
// A volume read for the command-line proposal as the window opens it: any kind the window opens,
// into the 8-bit marked volume, marked along the axes its header gives or else along the given
// orientation, with what the header said on the way.
#include <string>
#include <vector>

#include "app/marking/marked_volume.h"
#include "imagecore/anatomical_axes.h"
#include "imagecore/read_status.h"

struct VolumeToPropose {
  MarkedVolume* volume = nullptr;  // owned; released by the destructor
  bool header_anatomy = false;     // the axes came from the header (`anatomy`), not the option
  AnatomicalAxes anatomy = {};
  bool has_affine = false;  // voxel (i, j, k) to scanner millimetres, as NiftiVolume's
  double affine[3][4] = {};
  std::vector<std::string> notes;  // what the window logs after "Loaded": 4-D, values mapped

  VolumeToPropose() = default;
  VolumeToPropose(const VolumeToPropose&) = delete;
  VolumeToPropose& operator=(const VolumeToPropose&) = delete;
  ~VolumeToPropose() { DestroyMarkedVolume(volume); }
};

// Reads the volume at `path` (SCN, Analyze 7.5 or NIfTI, told apart as the window tells them) and
// sets its axes: from the header when it knows the anatomy, else those of `orientation`
// (kOrientationSagittal, ...). On failure returns kVolumeRefused with "PATH: reason" and leaves
// out->volume null.
ReadStatus ReadVolumeToPropose(const std::string& path, int orientation, VolumeToPropose* out);
