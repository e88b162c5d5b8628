// dorvane-dicom-reader OPERATION PATH CAP_BYTES BUDGET_BYTES
// dorvane-dicom-reader serve
//
// The DICOM reader program: the front ends run every parse of a DICOM file in it, so that a
// damaged file that ends GDCM's process or makes it allocate without bound ends or exhausts this
// program only. It answers its caller on descriptor 3 (see child_call.h); the operations and
// their replies are those of dicom_apart.h, dicom_samples_read.h and dicom_marked_read.h. Started to serve, it runs
// each call its caller hands it (StartProgramServer) in a fresh child of its own.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imagecore/scene.h"
#include "import/child_call.h"
#include "import/dicom_apart.h"
#include "import/dicom_samples_read.h"
#include "marking/open/dicom_marked_read.h"

namespace {

int Answer(const std::vector<std::string>& argv) {
  DicomReaderOperation operation;
  size_t cap = 0;
  size_t budget = 0;
  if (argv.size() != 5 || !DicomReaderOperationNamed(argv[1], &operation) ||
      !ParseByteCount(argv[3].c_str(), &cap) || !ParseByteCount(argv[4].c_str(), &budget)) {
    std::fprintf(stderr,
                 "usage: %s list|find|check|read-marked|read-samples PATH CAP_BYTES BUDGET_BYTES\n"
                 "       %s serve\n"
                 "Run by Dorvane, which reads the reply on descriptor 3.\n",
                 kDicomReaderProgram, kDicomReaderProgram);
    return 2;
  }
  // The caller's allocation limit holds here too: a volume it could not hold is refused alike.
  SetAllocationLimitBytes(cap);
  const std::string path = argv[2];
  return AnswerCaller(budget, [&](ChildLink& link) {
    if (operation == DicomReaderOperation::kReadMarked) return AnswerReadMarkedDicom(path, link);
    if (operation == DicomReaderOperation::kReadSamples) return AnswerReadDicomSamples(path, link);
    return AnswerDicomQuery(operation, path);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "serve") == 0) return ServeCalls(Answer);
  return Answer(std::vector<std::string>(argv, argv + argc));
}
