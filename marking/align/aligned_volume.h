#pragma once
// The corrected volume as a gzipped NIfTI file, in one of two forms:
// - resampled: the head turned and moved by the alignment on the original grid, its values
//   interpolated by a cubic B-spline (a non-negative image keeps within its original range), the
//   data type, scaling, sform and qform of the original kept;
// - header only: the original voxels unchanged, the sform and qform (those the header sets; an
//   sform in voxels times sizes for a volume without any) moved so that the plane lies at 0 on the
//   left-right axis of the new coordinates, for viewers that honour the header.
// Made from a NIfTI volume (its first volume, with its header), a DICOM series (its samples and
// scaling, its scanner coordinates as sform and qform), or an SCN scene or Analyze 7.5 pair (a
// header of their voxel sizes). The file is written whole beside its place and put there in one rename, so a
// failure never leaves a torn file.
#include <string>

#include "import/volume_kind.h"
#include "marking/align/plane_alignment.h"

enum class AlignedForm { kResampled, kHeaderOnly };

enum class AlignedWrite {
  kWritten,
  kKept,        // a file appeared at the output meanwhile and `replace` was not given
  kUnreadable,  // the volume's voxels could not be read, or its kind is not one of the above
  kFailed,      // the output could not be written
};

// Writes the `form` of the volume at `volume_path` (of `kind`) corrected by `alignment` (worked
// out on that volume's grid) to `out_path`, replacing a file there only when `replace`. On any
// outcome but kWritten, *message is one line naming the file (for kKept, the output's path).
// The work is shared among `threads` threads.
AlignedWrite WriteAlignedVolume(const std::string& volume_path, VolumeKind kind,
                                const PlaneAlignment& alignment, AlignedForm form,
                                const std::string& out_path, bool replace, int threads,
                                std::string* message);
