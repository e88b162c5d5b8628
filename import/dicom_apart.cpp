/*
 * Runs DICOM series queries in a separate reader program and carries their results back as bytes.
 * On the caller's side, each ...Apart function builds the reader's argv from an operation name, a
 * path and two byte limits, calls it through CallProgram and decodes the reply with ReadReply. On
 * the reader's side, AnswerDicomQuery encodes its answer with WriteReply. Each WriteReply and
 * ReadReply pair must handle the same fields in the same order, since the reply holds no tags,
 * only the lengths of strings and vectors. A reader that fails, dies or sends a short reply
 * becomes the same DicomReaderFailed refusal.
 */
#include "import/dicom_apart.h"

#include "imagecore/scene.h"
#include "import/dicom_refusal.h"
#include "import/helper_program.h"

namespace {

// Extra room added to the child's budget beyond twice the allocation limit.
constexpr size_t kGdcmRoom = size_t{256} << 20;

// The names the reader program is called with, by operation.
constexpr const char* kOperationNames[] = {"list", "find", "check", "read-marked",
                                               "read-samples"};

// Runs `operation` on `path` in the reader program and reads the reply back with `read` when its
// status is a success.
ReadStatus Apart(DicomReaderOperation operation, const std::string& path,
                 const std::function<void(ReplyReader&)>& read) {
  std::string reply;
  // A reader that could not run or did not end well is reported as a failure of this path.
  if (!CallDicomReader(operation, path, nullptr, &reply)) return DicomReaderFailed(path);
  ReplyReader in(reply);
  ReadStatus status;
  // The status comes first in every reply; the rest is decoded only when it is a success, and a
  // refusal from the reader is returned as it stands.
  ReadReply(in, &status);
  if (status.ok()) read(in);
  // Any read past the end of the reply marks the reader as failed, even after a successful status.
  if (!in.ok()) return DicomReaderFailed(path);
  return status;
}

}  // namespace

bool DicomReaderOperationNamed(const std::string& name, DicomReaderOperation* operation) {
  // The index in kOperationNames is the enumerator's value, so the two must keep the same order;
  // CallDicomReader indexes the table the same way.
  for (size_t i = 0; i < sizeof kOperationNames / sizeof *kOperationNames; ++i) {
    if (name == kOperationNames[i]) {
      *operation = static_cast<DicomReaderOperation>(i);
      return true;
    }
  }
  return false;
}

bool CallDicomReader(DicomReaderOperation operation, const std::string& path,
                     const std::function<void(int64_t, int64_t)>& progress, std::string* reply,
                     const BulkReceiver& bulk) {
  // The allocation limit and the child budget travel as decimal text after the operation name and
  // path.
  const std::vector<std::string> argv = {
      HelperProgramPath(kDicomReaderProgram), kOperationNames[static_cast<int>(operation)], path,
      std::to_string(AllocationLimitBytes()), std::to_string(DicomChildBudget())};
  return CallProgram(argv, progress, reply, bulk);
}

// The reply is the status and then, for list, the count and entries; for find, the entry and
// count; for any other operation, the entry, count and checked layout.
std::string AnswerDicomQuery(DicomReaderOperation operation, const std::string& path) {
  ReplyWriter out;
  DicomSeriesEntry found;
  int count = 0;
  if (operation == DicomReaderOperation::kList) {
    std::vector<DicomSeriesEntry> listed;
    WriteReply(out, ListDicomSeries(path, &listed));
    out.Plain(listed.size());
    for (const DicomSeriesEntry& e : listed) WriteReply(out, e);
  } else if (operation == DicomReaderOperation::kFind) {
    WriteReply(out, FindDicomSeriesOfPath(path, &found, &count));
    WriteReply(out, found);
    out.Plain(count);
  } else {
    DicomSeriesLayout checked;
    // The series is checked only when it was found; on failure the empty entry and layout are
    // still written, so the reply keeps its shape.
    ReadStatus read = FindDicomSeriesOfPath(path, &found, &count);
    if (read.ok()) read = CheckDicomSeries(found, &checked);
    WriteReply(out, read);
    WriteReply(out, found);
    out.Plain(count);
    WriteReply(out, checked);
  }
  return out.Take();
}

ReadStatus DicomReaderFailed(const std::string& path) {
  return RefuseDicom(path + " could not be read: the DICOM reader failed on it");
}

// The limit is clamped to SIZE_MAX / 4 so that doubling it and adding the room cannot wrap: a 1
// GiB limit gives 2,147,483,648 + 268,435,456 = 2,415,919,104 bytes.
size_t DicomChildBudget() {
  const size_t cap = AllocationLimitBytes();
  const size_t most = SIZE_MAX / 4;
  return (cap > most ? most : cap) * 2 + kGdcmRoom;
}

void WriteReply(ReplyWriter& out, const ReadStatus& status) {
  out.Plain(status.exit_status).Text(status.message);
}

void ReadReply(ReplyReader& in, ReadStatus* status) {
  in.Plain(&status->exit_status).Text(&status->message);
}

void WriteReply(ReplyWriter& out, const DicomSeriesEntry& s) {
  out.Text(s.folder).Text(s.uid).Text(s.description).Text(s.number).Text(s.modality);
  // The file count is written as a size_t ahead of the names, as ReadReply expects.
  out.Plain(s.rows).Plain(s.columns).Plain(s.slice_count).Plain(s.files.size());
  for (const std::string& file : s.files) out.Text(file);
}

void ReadReply(ReplyReader& in, DicomSeriesEntry* s) {
  in.Text(&s->folder).Text(&s->uid).Text(&s->description).Text(&s->number).Text(&s->modality);
  size_t files = 0;
  in.Plain(&s->rows).Plain(&s->columns).Plain(&s->slice_count).Plain(&files);
  s->files.clear();
  // Decoding stops at the first short read, so a damaged count does not push a run of empty names.
  for (size_t i = 0; i < files && in.ok(); ++i) {
    std::string file;
    in.Text(&file);
    s->files.push_back(std::move(file));
  }
}

void WriteReply(ReplyWriter& out, const DicomSeriesLayout& l) {
  const DicomGrid& g = l.grid;
  // ReadReply for a layout must read these fields in exactly this order.
  out.PlainVector(g.sorted).Plain(g.columns).Plain(g.rows).Plain(g.voxel_size).Plain(g.to_lps);
  out.Plain(g.to_ras).Plain(l.datatype).Plain(l.sample_bytes).PlainVector(l.slopes);
  out.PlainVector(l.intercepts).Plain(l.same_rescaling).Plain(l.has_anatomy).Plain(l.anatomy);
  out.PlainVector(l.file_slices).PlainVector(l.place);
}

void ReadReply(ReplyReader& in, DicomSeriesLayout* l) {
  DicomGrid& g = l->grid;
  in.PlainVector(&g.sorted).Plain(&g.columns).Plain(&g.rows).Plain(&g.voxel_size);
  in.Plain(&g.to_lps).Plain(&g.to_ras).Plain(&l->datatype).Plain(&l->sample_bytes);
  in.PlainVector(&l->slopes).PlainVector(&l->intercepts).Plain(&l->same_rescaling);
  in.Plain(&l->has_anatomy).Plain(&l->anatomy).PlainVector(&l->file_slices);
  in.PlainVector(&l->place);
}

ReadStatus ListDicomSeriesApart(const std::string& folder, std::vector<DicomSeriesEntry>* series) {
  std::vector<DicomSeriesEntry> listed;
  // Entries are gathered locally, so *series is replaced only when the reader succeeded.
  const ReadStatus status = Apart(DicomReaderOperation::kList, folder, [&](ReplyReader& in) {
    size_t n = 0;
    in.Plain(&n);
    for (size_t i = 0; i < n && in.ok(); ++i) {
      DicomSeriesEntry e;
      ReadReply(in, &e);
      listed.push_back(std::move(e));
    }
  });
  if (status.ok()) *series = std::move(listed);
  return status;
}

ReadStatus FindDicomSeriesOfPathApart(const std::string& path, DicomSeriesEntry* series,
                                      int* series_in_folder) {
  DicomSeriesEntry found;
  int count = 0;
  const ReadStatus status = Apart(DicomReaderOperation::kFind, path, [&](ReplyReader& in) {
    ReadReply(in, &found);
    in.Plain(&count);
  });
  // On failure the caller's outputs are left untouched.
  if (!status.ok()) return status;
  *series = std::move(found);
  *series_in_folder = count;
  return status;
}

ReadStatus CheckDicomSeriesOfPathApart(const std::string& path, DicomSeriesEntry* series,
                                       int* series_in_folder, DicomSeriesLayout* layout) {
  DicomSeriesEntry found;
  int count = 0;
  DicomSeriesLayout checked;
  // The entry, count and layout are decoded in the order AnswerDicomQuery writes them.
  const ReadStatus status = Apart(DicomReaderOperation::kCheck, path, [&](ReplyReader& in) {
    ReadReply(in, &found);
    in.Plain(&count);
    ReadReply(in, &checked);
  });
  if (!status.ok()) return status;
  *series = std::move(found);
  *series_in_folder = count;
  *layout = std::move(checked);
  return status;
}
