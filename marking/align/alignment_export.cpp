/*
 * Derives the three output paths from a prefix, finds that prefix beside a volume or from a chosen
 * file name, and writes the outputs. WriteAlignmentOutputs writes the aligned volume, then the ITK
 * text, then the FLIRT text, each text going through WriteText. The first outcome other than
 * kWritten ends the sequence, and files already written stay in place.
 */
#include "marking/align/alignment_export.h"

#include "marking/align/transform_files.h"
#include "marking/files/safe_file_write.h"
#include "marking/place/marks_place.h"

namespace {

// With replace false, a default FileIdentity is passed as the expected one; with replace true, no
// expectation is passed. kChangedElsewhere becomes kKept with the path as the message. Every other
// outcome but kWritten becomes kFailed, and *message is not set here.
AlignedWrite WriteText(const std::string& path, const std::string& text, bool replace,
                       std::string* message) {
  const FileIdentity nothing;
  ReplaceOptions options;
  options.expected = replace ? nullptr : &nothing;
  switch (WriteFileReplacing(path, text, options, nullptr, message)) {
    case WriteOutcome::kWritten:
      return AlignedWrite::kWritten;
    case WriteOutcome::kChangedElsewhere:
      *message = path;
      return AlignedWrite::kKept;
    default:
      return AlignedWrite::kFailed;
  }
}

}  // namespace

AlignmentOutputs AlignmentOutputsOf(const std::string& prefix) {
  return AlignmentOutputs{prefix + "_xfm.txt", prefix + "_xfm.mat", prefix + "_aligned.nii.gz"};
}

std::string AlignmentPrefixBeside(const VolumeReference& volume) {
  const std::string point_file = PlaceOfMarks(volume, MarksBesideVolume()).point_file;
  const std::string ending = "_msp.txt";
  // Drops the last eight characters, the length of "_msp.txt", from the point file's path.
  return point_file.substr(0, point_file.size() - ending.size());
}

std::string AlignmentPrefixOfChosenFile(const std::string& path) {
  // "_aligned.nii.gz" is tried before ".nii.gz", so "head_aligned.nii.gz" gives "head" rather than
  // "head_aligned". The strict size test leaves a name that is only an ending unchanged.
  for (const std::string ending : {"_aligned.nii.gz", ".nii.gz", ".nii"}) {
    if (path.size() > ending.size() &&
        path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
      return path.substr(0, path.size() - ending.size());
  }
  return path;
}

bool AnyAlignmentOutputExists(const AlignmentOutputs& outputs) {
  for (const std::string* file : {&outputs.transform_itk, &outputs.transform_flirt, &outputs.aligned})
    if (IdentifyFile(*file).exists) return true;
  return false;
}

AlignedWrite WriteAlignmentOutputs(const VolumeReference& volume, const VolumeGeometry& grid,
                                   const PlaneAlignment& alignment, AlignedForm form,
                                   const AlignmentOutputs& outputs, bool replace,
                                   std::string* message) {
  AlignedWrite result = WriteAlignedVolume(volume.path, volume.kind, alignment, form,
                                           outputs.aligned, replace, kAlignmentThreads, message);
  if (result != AlignedWrite::kWritten) return result;
  result = WriteText(outputs.transform_itk, ItkTransformText(alignment), replace, message);
  if (result != AlignedWrite::kWritten) return result;
  return WriteText(outputs.transform_flirt, FlirtMatrixText(FlirtMatrix(alignment, grid)), replace,
                   message);
}
