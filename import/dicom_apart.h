#pragma once
// The DICOM readers of dicom_series.h run in the reader program, a child process (see
// child_call.h): GDCM ends the process on some damaged files and sizes buffers by what a file
// declares, so every parse of a DICOM file by the program's front ends happens apart from them. A
// reader that dies becomes the refusal "PATH could not be read: the DICOM reader failed on it".
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "import/child_call.h"
#include "import/dicom_series.h"

// The reader program, run as: dorvane-dicom-reader OPERATION PATH CAP_BYTES BUDGET_BYTES, with its
// end of the pipe on descriptor 3. CAP_BYTES is the caller's allocation limit.
constexpr char kDicomReaderProgram[] = "dorvane-dicom-reader";
enum class DicomReaderOperation { kList, kFind, kCheck, kReadMarked, kReadSamples };
// The operation of the name the reader program was called with; false for none.
bool DicomReaderOperationNamed(const std::string& name, DicomReaderOperation* operation);

// Runs `operation` on `path` in the reader program (see CallProgram).
bool CallDicomReader(DicomReaderOperation operation, const std::string& path,
                     const std::function<void(int64_t, int64_t)>& progress, std::string* reply,
                     const BulkReceiver& bulk = nullptr);

// In the reader program: the reply to a list, find or check of `path`.
std::string AnswerDicomQuery(DicomReaderOperation operation, const std::string& path);

// The refusal of a path whose reader died.
ReadStatus DicomReaderFailed(const std::string& path);

// The address space the reader may map beyond what it has mapped at its start: the allocation cap twice
// (the volume and what its reader holds besides) and room for GDCM's own buffers.
size_t DicomChildBudget();

// ListDicomSeries, FindDicomSeriesOfPath, and FindDicomSeriesOfPath followed by
// CheckDicomSeries, each in the reader program; the same results and refusals, outputs set only
// on success.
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
