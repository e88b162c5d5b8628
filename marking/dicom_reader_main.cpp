// dorvane-dicom-reader OPERATION PATH CAP_BYTES BUDGET_BYTES
//
// The DICOM reader program: the front ends run every parse of a DICOM file in it, so that a
// damaged file that ends GDCM's process or makes it allocate without bound ends or exhausts this
// program only. It answers its caller on descriptor 3 (see child_call.h); the operations and
// their replies are those of dicom_apart.h and dicom_marked_read.h.
#include <cstdio>
#include <string>

#include "imagecore/scene.h"
#include "import/child_call.h"
#include "import/dicom_apart.h"
#include "marking/open/dicom_marked_read.h"

int main(int argc, char** argv) {
  DicomReaderOperation operation;
  size_t cap = 0;
  size_t budget = 0;
  if (argc != 5 || !DicomReaderOperationNamed(argv[1], &operation) ||
      !ParseByteCount(argv[3], &cap) || !ParseByteCount(argv[4], &budget)) {
    std::fprintf(stderr,
                 "usage: %s list|find|check|read-marked PATH CAP_BYTES BUDGET_BYTES\n"
                 "Run by Dorvane, which reads the reply on descriptor 3.\n",
                 kDicomReaderProgram);
    return 2;
  }
  // The caller's allocation limit holds here too: a volume it could not hold is refused alike.
  SetAllocationLimitBytes(cap);
  const std::string path = argv[2];
  return AnswerCaller(budget, [&](ChildLink& link) {
    return operation == DicomReaderOperation::kReadMarked ? AnswerReadMarkedDicom(path, link)
                                                          : AnswerDicomQuery(operation, path);
  });
}
