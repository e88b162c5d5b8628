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
  kDicom,    // a DICOM file (of a series), or a folder holding DICOM files
};

// The kind of the file at `path`. The name decides, ignoring case: ".nii" and ".nii.gz" are
// NIfTI, ".scn" is SCN, ".hdr" is Analyze and ".hdr.gz" nothing, except that a ".hdr" or
// ".hdr.gz" whose header carries the NIfTI magic is NIfTI. Only a regular file's bytes are read
// (never a FIFO's or a device's); a header that cannot be read is taken by its name alone, so
// that its reader says what is wrong with it. ".dcm" is DICOM; so is a regular file of any other
// name that starts with the DICOM preamble, and a folder holding such a file (its own files, not
// its subfolders'). Anything else is kUnknown.
VolumeKind VolumeKindOf(const std::string& path);

// True when `path` is a regular file that starts with the DICOM file preamble ("DICM" at byte
// 128). Only such files are handed to the DICOM reader, so that the other files of a folder
// (volumes of other formats, notes) are never parsed as DICOM; a FIFO is never opened.
bool HasDicomPreamble(const std::string& path);

// The files whose bytes make up the volume at `path`: the file itself, and for the header of a
// header and image pair (".hdr", ".hdr.gz") also its image file beside it when there is one
// (".img" in the spellings that occur, or ".img.gz"), header first. A folder is given as itself.
std::vector<std::string> VolumeDataFiles(const std::string& path);

// The name endings of a kind, in the table's order, for file filters (".nii", ".nii.gz", ...).
std::vector<std::string> VolumeKindEndings(VolumeKind kind);
