// ana2scn: converts one Analyze 7.5 volume into an SCN file from the command line, with the exit
// statuses of the import itself (0 done, 2, 3 or 4 on failure) and 1 for wrong arguments.
#include <cstdio>
#include <cstring>
#include <string>

#include "import/analyze.h"
#include "import/volume_kind.h"

namespace {

const char kUsage[] = "usage: ana2scn INPUT.hdr OUTPUT.scn [8|16|32]\n";

const char kHelp[] =
    "Converts an Analyze 7.5 volume (INPUT.hdr and the .img file beside it) into the SCN file\n"
    "OUTPUT.scn with 8, 16 (the default) or 32 bits per sample.\n"
    "\n"
    "Exit status: 0 converted; 1 wrong arguments; 2 input unreadable, not a regular file or not\n"
    "supported, or output not writable or the same file as an input; 3 out of memory; 4 read or\n"
    "write error, or unknown data type.\n";

int UsageError(const char* problem) {
  std::fprintf(stderr, "ana2scn: %s\n%s", problem, kUsage);
  return 1;
}

// The depth as given, or 0 when it is not one of the three the import writes.
int ParseDepth(const char* text) {
  for (int depth : {8, 16, 32}) {
    if (std::to_string(depth) == text) return depth;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("%s%s", kUsage, kHelp);
      return 0;
    }
  }
  if (argc != 3 && argc != 4)
    return UsageError("expected an input, an output and an optional depth");
  // The one table of kinds says what the input is; a .hdr with the NIfTI magic is not Analyze.
  switch (VolumeKindOf(argv[1])) {
    case VolumeKind::kAnalyze:
      break;
    case VolumeKind::kNifti:
      return UsageError("the input is a NIfTI volume, not an Analyze header");
    default:
      return UsageError("the input must be an Analyze header ending in .hdr");
  }
  const int bits = argc == 4 ? ParseDepth(argv[3]) : 16;
  if (bits == 0) return UsageError("the depth must be 8, 16 or 32");
  return read_analyze(argv[1], argv[2], bits);
}
