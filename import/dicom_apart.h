#pragma once
// The DICOM readers of dicom_series.h run in a child process (see child_call.h): GDCM ends the
// process on some damaged files and sizes buffers by what a file declares, so every parse of a
// DICOM file by the program's front ends happens apart from them. A child that dies becomes the
// refusal "PATH could not be read: the DICOM reader failed on it".
#include <string>
#include <vector>

#include "import/child_call.h"
#include "import/dicom_series.h"

// The refusal of a path whose reading child died.
ReadStatus DicomReaderFailed(const std::string& path);

// The address space a reading child may map beyond the program's own: the allocation cap twice
// (the volume and what its reader holds besides) and room for GDCM's own buffers.
size_t DicomChildBudget();

// ListDicomSeries, FindDicomSeriesOfPath, and FindDicomSeriesOfPath followed by
// CheckDicomSeries, each in a child; the same results and refusals, outputs set only on success.
ReadStatus ListDicomSeriesApart(const std::string& folder, std::vector<DicomSeriesEntry>* series);
ReadStatus FindDicomSeriesOfPathApart(const std::string& path, DicomSeriesEntry* series,
                                      int* series_in_folder);
ReadStatus CheckDicomSeriesOfPathApart(const std::string& path, DicomSeriesEntry* series,
                                       int* series_in_folder, DicomSeriesLayout* layout);

// The parts of the replies, for other calls that run a DICOM read apart.
void WriteReply(ReplyWriter& out, const ReadStatus& status);
void WriteReply(ReplyWriter& out, const DicomSeriesEntry& series);
void WriteReply(ReplyWriter& out, const DicomSeriesLayout& layout);
void ReadReply(ReplyReader& in, ReadStatus* status);
void ReadReply(ReplyReader& in, DicomSeriesEntry* series);
void ReadReply(ReplyReader& in, DicomSeriesLayout* layout);
