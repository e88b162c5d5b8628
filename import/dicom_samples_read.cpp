/*
 * Reads a DICOM series' samples in the reader program and carries them back to the caller. In the
 * child, AnswerReadDicomSamples finds and checks the series, allocates columns × rows × slices ×
 * sample_bytes, reads the pixels into it while reporting progress over the link, sends the buffer
 * in bulk, and writes the status and, on success, the layout. In the parent, ReadDicomSamplesApart
 * takes the bulk into a buffer of the announced size, reads the reply, and keeps the result only
 * if the layout agrees with the bytes received.
 */
#include "import/dicom_samples_read.h"

#include <cstdlib>

#include "import/dicom_apart.h"
#include "import/dicom_refusal.h"

namespace {

// Computed in size_t: 512 × 512 × 100 slices × 2 bytes is 52,428,800.
size_t SampleBytes(const DicomSeriesLayout& layout) {
  return static_cast<size_t>(layout.grid.columns) * layout.grid.rows * layout.grid.sorted.size() *
         static_cast<size_t>(layout.sample_bytes);
}

}  // namespace

void FreeSamples::operator()(unsigned char* samples) const { std::free(samples); }

std::string AnswerReadDicomSamples(const std::string& path, ChildLink& link) {
  DicomSeriesEntry series;
  int count = 0;
  DicomSeriesLayout layout;
  ReadStatus status = FindDicomSeriesOfPath(path, &series, &count);
  if (status.ok()) status = CheckDicomSeries(series, &layout);
  DicomSamples samples;
  if (status.ok()) {
    // A failed allocation becomes a refusal rather than a crash.
    samples.reset(static_cast<unsigned char*>(std::malloc(SampleBytes(layout))));
    if (!samples) status = RefuseDicom("Not enough memory to read " + DicomSeriesName(series));
  }
  if (status.ok()) {
    status = ReadDicomSeriesPixels(
        series, layout, [&link](int64_t done, int64_t total) { link.Progress(done, total); },
        samples.get());
  }
  // A bulk that cannot be sent is reported like a dead reader.
  if (status.ok() && !link.SendBulk("", samples.get(), SampleBytes(layout)))
    status = DicomReaderFailed(path);
  ReplyWriter out;
  WriteReply(out, status);
  if (status.ok()) WriteReply(out, layout);
  return out.Take();
}

ReadStatus ReadDicomSamplesApart(const std::string& path, DicomSeriesLayout* layout,
                                 DicomSamples* samples) {
  DicomSamples received;
  size_t received_bytes = 0;
  const BulkReceiver into_buffer = [&](const std::string&, size_t n) -> unsigned char* {
    // Only the first bulk is taken; any later one gets no buffer.
    if (received) return nullptr;
    // A zero-byte bulk still gets one byte, so a null buffer means only that allocation failed.
    received.reset(static_cast<unsigned char*>(std::malloc(n > 0 ? n : 1)));
    received_bytes = n;
    return received.get();
  };
  std::string reply;
  if (!CallDicomReader(DicomReaderOperation::kReadSamples, path, nullptr, &reply, into_buffer))
    return DicomReaderFailed(path);
  ReplyReader in(reply);
  ReadStatus status;
  ReadReply(in, &status);
  if (!in.ok()) return DicomReaderFailed(path);
  if (!status.ok()) return status;
  DicomSeriesLayout checked;
  ReadReply(in, &checked);
  if (!in.ok()) return DicomReaderFailed(path);
  // When the status is a success but no buffer exists here, it is refused as lack of memory.
  if (!received) return RefuseDicom("Not enough memory to read " + path);
  // The reply must describe the samples that came: a reader that says otherwise is not believed.
  if (received_bytes != SampleBytes(checked) || checked.slopes.size() != checked.grid.sorted.size() ||
      checked.intercepts.size() != checked.grid.sorted.size())
    return DicomReaderFailed(path);
  *layout = std::move(checked);
  *samples = std::move(received);
  return status;
}
