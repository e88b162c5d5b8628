#pragma once
// A DICOM series read straight into the 8-bit marked volume: the stored samples of every file go
// into the volume's own values (room for a sample a voxel) in the sorted order, their range is
// gathered, and each is turned into its byte in place, so that no int copy of the volume is made.
#include <string>

#include "import/child_call.h"
#include "import/dicom_series.h"
#include "import/nifti_values.h"
#include "marking/open/stretched_read.h"
#include "marking/volume/marked_volume.h"

// Reads `series` into a new *volume owned by the caller (stored as x along a row, y down the
// columns, z the sorted slices; voxel sizes set), with what its headers said in *layout and how
// its values were converted in *values. The bytes are those of MarkedVolumeFromScene over the
// scene TryReadDicomSeries gives. `progress` is told the files read of the series' files. On
// failure *volume is null and the status is TryReadDicomSeries's for the same series.
ReadStatus ReadMarkedDicom(const DicomSeriesEntry& series, const ReadProgress& progress,
                           MarkedVolume** volume, DicomSeriesLayout* layout, ValueMapping* values);

// The series that `path` opens (FindDicomSeriesOfPath) read by ReadMarkedDicom in the reader
// program (see dicom_apart.h), with the series and the count of series in its folder. The same
// results and refusals; a reader that dies gives DicomReaderFailed(path). Outputs are set only on
// success.
ReadStatus ReadMarkedDicomApart(const std::string& path, const ReadProgress& progress,
                                MarkedVolume** volume, DicomSeriesEntry* series,
                                int* series_in_folder, DicomSeriesLayout* layout,
                                ValueMapping* values);

// In the reader program: the read of ReadMarkedDicomApart, the volume's values sent in bulk (told
// their stored size) and the rest in the reply.
std::string AnswerReadMarkedDicom(const std::string& path, ChildLink& link);
