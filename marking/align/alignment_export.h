#pragma once
// The three files of a tilt correction, written together for the command and the window alike:
// PREFIX_xfm.txt (ITK), PREFIX_xfm.mat (FLIRT) and PREFIX_aligned.nii.gz. The volume is written
// first, so that one that cannot be read leaves nothing behind.
#include <string>

#include "marking/align/aligned_volume.h"
#include "marking/align/plane_alignment.h"
#include "marking/place/volume_reference.h"

// The work is shared among this many threads.
constexpr int kAlignmentThreads = 2;

struct AlignmentOutputs {
  std::string transform_itk;    // PREFIX_xfm.txt
  std::string transform_flirt;  // PREFIX_xfm.mat
  std::string aligned;          // PREFIX_aligned.nii.gz
};
AlignmentOutputs AlignmentOutputsOf(const std::string& prefix);

// The prefix beside the volume: its point file's (marks_place.h's rule) without "_msp.txt", so
// that the outputs lie where its marks do, beside a DICOM series' folder and named as they are.
std::string AlignmentPrefixBeside(const VolumeReference& volume);

// The prefix of a file chosen for the aligned volume: its name without "_aligned.nii.gz", else
// without ".nii.gz" or ".nii", else the name itself.
std::string AlignmentPrefixOfChosenFile(const std::string& path);

// True when any of the outputs exists.
bool AnyAlignmentOutputExists(const AlignmentOutputs& outputs);

// Writes the outputs of `alignment` of the volume `volume` on `grid`, in `form`, replacing files
// there only when `replace`. Returns how the aligned volume's write ended (kKept or kFailed also
// for a transform file); on any outcome but kWritten, *message says why in one line (for kKept,
// the path of the file that was kept).
AlignedWrite WriteAlignmentOutputs(const VolumeReference& volume, const VolumeGeometry& grid,
                                   const PlaneAlignment& alignment, AlignedForm form,
                                   const AlignmentOutputs& outputs, bool replace,
                                   std::string* message);
