#include "msp/command_line.h"

#include <cstring>

const char kMspUsage[] =
    "usage: dorvane-msp fit POINTFILE... [--volume VOLUME] [--csv]\n"
    "       dorvane-msp compare A B [A B]... [--pairs LIST] [--volume VOLUME] [--csv]\n"
    "       dorvane-msp --help\n";

const char kMspHelp[] =
    "\n"
    "fit      the least-squares plane through each point file's end points: unit normal, offset\n"
    "         (normal . p = offset), RMS and largest distance of the points from it, in voxels;\n"
    "         with --volume also in millimetres (the points scaled by the voxel sizes and fitted\n"
    "         again, which differs from the voxel fit when voxels are not cubic).\n"
    "compare  for each pair of point files: the angle between their planes in degrees, the mean\n"
    "         and largest distance between the planes across the volume (across the points of\n"
    "         both files without --volume), and the mean distance of each file's points from\n"
    "         the other plane; in millimetres with --volume, else in voxels.\n"
    "\n"
    "--volume VOLUME  the marked volume, read for its voxel sizes: SCN .scn, Analyze 7.5 .hdr,\n"
    "                 NIfTI .nii, .nii.gz or a NIfTI .hdr pair\n"
    "--pairs LIST     more pairs, one a line: FIRST SECOND [VOLUME], separated by a tab, a comma\n"
    "                 or spaces; blank lines and lines starting with # are skipped; a VOLUME\n"
    "                 there is used for that pair instead of --volume\n"
    "--csv            one line per file or pair under a header line, for a spreadsheet\n"
    "\n"
    "Exit status: 0 all reported; 1 wrong arguments; 2 a point file or the pair list unreadable\n"
    "or malformed, or points that define no plane (the others are still reported); 3 a volume\n"
    "unreadable or without usable voxel sizes; 4 the output could not be written.\n";

namespace {

bool IsOption(const char* word, const char* name, const char** inline_value) {
  const size_t length = std::strlen(name);
  if (std::strncmp(word, name, length) != 0) return false;
  if (word[length] == '\0') {
    *inline_value = nullptr;
    return true;
  }
  if (word[length] == '=') {
    *inline_value = word + length + 1;
    return true;
  }
  return false;
}

}  // namespace

std::string ParseMspCommandLine(int argc, const char* const* argv, MspCommand* command) {
  *command = MspCommand{};
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return "";
  }
  if (argc < 2) return "expected a command, fit or compare";
  const std::string name = argv[1];
  if (name == "fit") {
    command->kind = MspCommandKind::kFit;
  } else if (name == "compare") {
    command->kind = MspCommandKind::kCompare;
  } else {
    return "unknown command \"" + name + "\" (fit or compare)";
  }

  bool only_files = false;
  for (int i = 2; i < argc; ++i) {
    const char* word = argv[i];
    const char* value = nullptr;
    if (only_files || word[0] != '-' || std::strcmp(word, "-") == 0) {
      command->files.push_back(word);
    } else if (std::strcmp(word, "--") == 0) {
      only_files = true;
    } else if (std::strcmp(word, "--csv") == 0) {
      command->csv = true;
    } else if (IsOption(word, "--volume", &value) || IsOption(word, "--pairs", &value)) {
      const bool is_volume = std::strncmp(word, "--volume", 8) == 0;
      const char* option = is_volume ? "--volume" : "--pairs";
      if (value == nullptr) {
        if (i + 1 == argc) return std::string(option) + " needs a file";
        value = argv[++i];
      }
      if (*value == '\0') return std::string(option) + " needs a file";
      std::string& target = is_volume ? command->volume : command->pair_list;
      if (!target.empty()) return std::string(option) + " is given twice";
      target = value;
    } else {
      return "unknown option \"" + std::string(word) + "\"";
    }
  }

  if (command->kind == MspCommandKind::kFit) {
    if (!command->pair_list.empty()) return "--pairs belongs to compare, not fit";
    if (command->files.empty()) return "fit needs at least one point file";
  } else {
    if (command->files.size() % 2 != 0) return "compare needs its point files in pairs";
    if (command->files.empty() && command->pair_list.empty()) {
      return "compare needs a pair of point files or --pairs LIST";
    }
  }
  return "";
}
