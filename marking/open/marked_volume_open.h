#pragma once
// The open's read step for each file format: the file read straight into the 8-bit marked volume
// (see stretched_read.h), with the failures of the format's own reader. The volume comes back with
// the axes of the volume used as read; the orientation step sets the axes to mark it along.
#include "marking/volume/marked_volume.h"
#include "marking/open/stretched_read.h"
#include "imagecore/read_status.h"
#include "import/nifti_values.h"

// An SCN scene at `path`. Its values are those of LinearStretch3(s, 0, MaximumValue3(s), 0, 255)
// for the scene s that the SCN reader gives. On failure *volume is null and the status is the
// SCN reader's.
ReadStatus ReadMarkedScene(const char* path, MarkedVolume** volume, const ReadProgress& progress);

// An Analyze 7.5 pair named by its header `hdr_path`, as if converted to a 16-bit SCN scene and
// read as above, but without any file in between. Float samples with fractions are the exception:
// truncated, values between 0 and 1 would all become 0 or 1, so they are mapped as a float NIfTI
// volume's are (see nifti_values.h) and *values (when given) says how; otherwise *values is exact.
// On failure *volume is null and the status is the conversion's (2, 3 or 4 with its "** ..."
// line).
ReadStatus ReadMarkedAnalyze(const char* hdr_path, MarkedVolume** volume,
                             const ReadProgress& progress, ValueMapping* values);
ReadStatus ReadMarkedAnalyze(const char* hdr_path, MarkedVolume** volume,
                             const ReadProgress& progress);
