#pragma once
// Which reader opens a volume file: one ordered table of kinds, decided first by the file's name
// and then, for a header that may be either of two formats, by the header's own bytes. Every
// caller that must know what a path holds (the window, its file dialog, dorvane-msp, ana2scn)
// asks here.
#include <string>
#include <vector>

enum class VolumeKind {
  kUnknown,  // no reader of Dorvane opens it
  kScn,      // an SCN scene
  kAnalyze,  // an Analyze 7.5 header, with its image file beside it
  kNifti,    // a NIfTI-1 or NIfTI-2 file, or a header of a NIfTI pair
};

// The kind of the file at `path`. The name decides, ignoring case: ".nii" and ".nii.gz" are
// NIfTI, ".scn" is SCN, ".hdr" is Analyze and ".hdr.gz" nothing, except that a ".hdr" or
// ".hdr.gz" whose header carries the NIfTI magic is NIfTI. Only a regular file's bytes are read
// (never a FIFO's or a device's); a header that cannot be read is taken by its name alone, so
// that its reader says what is wrong with it. A name without one of these endings is kUnknown.
VolumeKind VolumeKindOf(const std::string& path);

// The name endings of a kind, in the table's order, for file filters (".nii", ".nii.gz", ...).
std::vector<std::string> VolumeKindEndings(VolumeKind kind);
