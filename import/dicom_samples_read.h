#pragma once
// A DICOM series' stored samples as they are, with what its headers say: for the writers that keep
// a series' own values (the aligned volume), where the marking read turns them into bytes. The
// parse runs in the reader program (see dicom_apart.h), the samples coming back in bulk.
#include <memory>
#include <string>

#include "import/child_call.h"
#include "import/dicom_series.h"

struct FreeSamples {
  void operator()(unsigned char* samples) const;
};
using DicomSamples = std::unique_ptr<unsigned char[], FreeSamples>;

// Reads the series that `path` opens (FindDicomSeriesOfPath): its checked layout in *layout and
// its samples in *samples (layout.sample_bytes each, this machine's byte order, column fastest,
// slices in the sorted order). The same refusals as CheckDicomSeries and ReadDicomSeriesPixels;
// a reader that dies gives DicomReaderFailed(path). Outputs are set only on success.
ReadStatus ReadDicomSamplesApart(const std::string& path, DicomSeriesLayout* layout,
                                 DicomSamples* samples);

// In the reader program: the read of ReadDicomSamplesApart, the samples sent in bulk and the
// layout in the reply.
std::string AnswerReadDicomSamples(const std::string& path, ChildLink& link);
