#pragma once
// One read for marking, whatever the file's kind: the volume at a path read straight into the
// 8-bit marked volume, together with what its header said about it, as one value. The window
// and any command that marks or proposes on a volume open it here.
#include <string>
#include <vector>

#include "imagecore/anatomical_axes.h"
#include "imagecore/read_status.h"
#include "import/volume_kind.h"
#include "marking/open/stretched_read.h"
#include "marking/place/volume_reference.h"
#include "marking/volume/marked_volume.h"
#include "marking/volume/slice_axes.h"

struct OpenedVolume {
  // Values 0..255 in the order the file stores them, with the runs of the volume used as read
  // (SagittalSliceAxes) and its voxel sizes (dx, dy, dz).
  OwnedMarkedVolume volume;
  // The reader VolumeKindOf chose; set even when the read fails.
  VolumeKind kind = VolumeKind::kUnknown;
  // What the read learned about the volume (its path as given, kind, files, a DICOM series), for
  // as long as the volume is open: where its marks live is worked out from it (marks_place.h),
  // never by reading the volume's headers again. Set on success.
  VolumeReference reference;
  // Whether the header says where the stored axes point (a NIfTI sform or qform, the DICOM
  // headers' orientation and positions), and then where,
  // and the runs that show the volume as axial sections (SliceAxesFromAnatomy).
  bool orientation_given = false;
  AnatomicalAxes anatomy = {};
  SliceAxes header_axes = {};
  // Voxel (i, j, k) to scanner millimetres, rows with the translation last, when the header
  // gives it.
  bool has_affine = false;
  double affine[3][4] = {};
  // What the log should say about the volume, a line each (without the line break): a 4-D
  // volume's count, the range of mapped values, the orientation the header gave.
  std::vector<std::string> notes;
};

// Reads the volume at `path` for marking through the reader of its kind, telling `progress` (when
// set) how far the read has come. On success *out holds the volume and what its header said. On
// failure out->volume is empty and the status is the reader's own (its exit status and one line);
// a path of no kind Dorvane reads fails with status 2. A DICOM path opens the series of the file,
// or the only image series of the folder; the progress then counts files read of files.
ReadStatus ReadVolumeForMarking(const std::string& path, const ReadProgress& progress,
                                OpenedVolume* out);
