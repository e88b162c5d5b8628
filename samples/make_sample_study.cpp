// Writes the sample study: make_sample_study OUTDIR (see samples/sample_study.h).
#include <cstdio>
#include <string>

#include "samples/sample_study.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_study OUTDIR\n");
    return 1;
  }
  std::string error;
  if (!WriteSampleStudy(argv[1], &error)) {
    std::fprintf(stderr, "make_sample_study: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
