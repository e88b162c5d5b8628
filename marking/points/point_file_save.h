#pragma once
// Saving the marks: the point file's name, text and safe replacement in one call.
#include <string>

#include "marking/points/point_file.h"
#include "marking/files/safe_file_write.h"

// Writes the point file of lines[0..count-1] beside the volume at `volume_path` (name from
// PlaceOfMarks, text from FormatPointFile, replaced safely by WriteFileReplacing). When `expected`
// is given, a point file is replaced only while it is still that file; otherwise kChangedElsewhere
// and the file is left as it is. On kWritten sets *written_path and *written (the new file's
// identity, when asked for); on kFailed, *error names the file and the system's reason, and any
// earlier point file is left as it was.
WriteOutcome SavePointFile(const std::string& volume_path, const SliceLine* lines, int count,
                           Orientation orientation, MarkedVolumeSize size,
                           const FileIdentity* expected, FileIdentity* written,
                           std::string* written_path, std::string* error);
// The same for a volume marked through `axes` (of stored size `stored`).
WriteOutcome SavePointFile(const std::string& volume_path, const SliceLine* lines, int count,
                           const SliceAxes& axes, StoredSize stored, const FileIdentity* expected,
                           FileIdentity* written, std::string* written_path, std::string* error);
// The same written at `point_file` instead of beside the volume (a study's derivatives folder).
WriteOutcome SavePointFileAt(const std::string& point_file, const SliceLine* lines, int count,
                             const SliceAxes& axes, StoredSize stored, const FileIdentity* expected,
                             FileIdentity* written, std::string* written_path, std::string* error);
