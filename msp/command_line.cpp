/*
 * Turns argv into an MspCommand. A first pass over the words before "--" answers --help, -h and
 * --version ahead of everything else. report and align go to their own parsers, while fit,
 * compare, propose and agree share one loop here. That loop collects bare words as files, takes
 * --csv and --force itself, and matches the remaining options against kValueOptions, refusing
 * options another command owns and values given twice. After the loop, each command's file count
 * is checked, and propose's values are parsed and range-checked. Every problem comes back as one
 * line of text; an empty string means the command is ready.
 */
#include "msp/command_line.h"

#include <cctype>
#include <cstring>
#include <map>

#include "msp/align_command_line.h"
#include "msp/report_command_line.h"

// Holds each command's form; kMspHelp goes on with what each command does, its options and the
// exit statuses.
const char kMspUsage[] =
    "usage: dorvane-msp fit POINTFILE... [--volume VOLUME] [--csv]\n"
    "       dorvane-msp compare A B [A B]... [--pairs LIST] [--volume VOLUME] [--csv]\n"
    "       dorvane-msp propose VOLUME... [--slices N] [--rows FIRST:LAST]\n"
    "                   [--orientation sagittal|axial|coronal] [--out DIR] [--csv] [--force]\n"
    "       dorvane-msp agree DIR DIR [DIR]... [--volume-root DIR] [--csv]\n"
    "       dorvane-msp report DIR [DIR]... [--volume-root DIR] --out REPORT_DIR\n"
    "                   [--flag-degrees X] [--flag-mm X]\n"
    "       dorvane-msp align VOLUME [--marks POINTFILE | --propose] [--out PREFIX]\n"
    "                   [--header-only] [--csv] [--force]\n"
    "       dorvane-msp --help | -h | --version\n";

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
    "propose  for each volume, the automatic mid-sagittal proposal written as the point file that\n"
    "         the window writes after an open with the range dialog's defaults, G and Enter;\n"
    "         reports the plane in voxels, millimetres and scanner coordinates, its mirror\n"
    "         similarity (the confidence) and the time taken. An existing point file is kept.\n"
    "agree    the point files of two or more folders (raters, or propose's --out) paired by their\n"
    "         path under each folder: per volume and pair of folders the angle between the planes\n"
    "         and their mean and largest distance across the volume, in millimetres when the\n"
    "         volume is found, else in voxels across the points, as compare measures them; then\n"
    "         per pair the count, median, mean, 95th percentile and largest of the angle and the\n"
    "         mean distance, and the volumes that only some folders marked.\n"
    "report   the folders as agree takes them (one alone too) as a page to look over, REPORT_DIR/\n"
    "         index.html: per volume a picture of three marked axial sections and a coronal\n"
    "         one with every folder's plane drawn in its colour, each plane against the first,\n"
    "         the proposal's mirror similarity, flags (--flag-degrees, --flag-mm: 2 and 2 by\n"
    "         default; a proposal below the reliable similarity), and agree's figures plotted.\n"
    "align    the rigid motion that turns the volume's marked plane (its point file, --marks, or\n"
    "         with --propose the proposal) onto the left-right axis by the smallest rotation about\n"
    "         the marks' centre and moves it onto the middle of the grid, written as PREFIX_xfm.txt\n"
    "         (ITK, LPS, corrected to original), PREFIX_xfm.mat (FLIRT, original to corrected) and\n"
    "         PREFIX_aligned.nii.gz (resampled by a cubic B-spline; --header-only: the voxels kept\n"
    "         and the sform and qform moved so that the plane lies at x = 0). PREFIX is by default\n"
    "         the point file's beside the volume without its _msp.txt. Existing outputs are kept.\n"
    "\n"
    "--volume VOLUME  the marked volume, read for its voxel sizes: SCN .scn, Analyze 7.5 .hdr,\n"
    "                 NIfTI .nii, .nii.gz or a NIfTI .hdr pair, or a DICOM file or folder\n"
    "--pairs LIST     more pairs, one a line: FIRST SECOND [VOLUME], separated by a tab, a comma\n"
    "                 or spaces; blank lines and lines starting with # are skipped; a VOLUME\n"
    "                 there is used for that pair instead of --volume\n"
    "--csv            one line per file, pair or volume (agree: per volume and pair of folders)\n"
    "                 under a header line, for a spreadsheet\n"
    "--slices N       propose: mark N slices (2 to 20; 5 by default)\n"
    "--rows F:L       propose: from row F to row L of the range dialog's preview (each a slice);\n"
    "                 by default a quarter and half of the way down, as the dialog starts\n"
    "--orientation O  propose: how volumes whose header does not say were acquired (sagittal by\n"
    "                 default, axial or coronal); the report and the CSV say when it was assumed\n"
    "--out DIR        propose: write the point files under DIR, keeping the relative paths of the\n"
    "                 volumes as given (an absolute path, or one leading out with .., by its "
    "name)\n"
    "--force          propose, align: replace existing point files or outputs\n"
    "--marks FILE     align: the point file whose plane is aligned (by default the volume's own)\n"
    "--propose        align: the automatic proposal's plane instead of marks\n"
    "--out PREFIX     align: write PREFIX_xfm.txt, PREFIX_xfm.mat and PREFIX_aligned.nii.gz\n"
    "--header-only    align: keep the voxels; move only the sform and qform\n"
    "--volume-root D  agree: find the volume of DIR/a/b_msp.txt as D/a/b with an ending that\n"
    "                 --volume reads;"
    " by default the study X of a folder X/derivatives/NAME\n"
    "\n"
    "An option's value is the next word unless that is an option too; give a value that starts\n"
    "with a dash as --option=VALUE. Wrong arguments are told in one line, then these usage lines.\n"
    "\n"
    "Exit status: 0 all reported; 1 wrong arguments; 2 a point file or the pair list unreadable,\n"
    "a point file or a line of the pair list malformed (the other pairs are still compared), or\n"
    "points that define no plane or lie outside the volume, or (propose) no midline found in a\n"
    "volume (the others are still reported), or (agree) a folder or point file not read or no\n"
    "point file in two of the folders; 3 a volume unreadable, shorter than its header says or of\n"
    "a kind not read, or (fit, compare, agree) without usable voxel sizes (propose takes such\n"
    "voxels as 1 mm cubes, as the window does); 4 the output could not be written; 5 (propose,\n"
    "align) nothing failed but an existing point file or output was kept.\n";

namespace {

// Matches the option name exactly, or the name followed by '='. For the bare name inline_value
// becomes nullptr; after '=' it points at the rest of the word, which may be empty. A word that
// only starts with the name is not the option: "--volume-root" is never taken as "--volume", since
// the character after the name is '-'.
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

// An option that takes a value, what it needs, and which commands take it.
struct ValueOption {
  const char* name;
  // Completes "NAME needs ..." in the refusal of a missing or empty value.
  const char* needs;
  const char* commands;  // as the refusal names them
  // Which of the four commands handled here accept the option; TakenBy picks one of these by the
  // command's kind.
  bool fit, compare, propose, agree;
};

// Lists the options that take a value for fit, compare, propose or agree. --out here is propose's,
// while align's --out is parsed by the align parser.
const ValueOption kValueOptions[] = {
    {"--volume", "a file", "fit and compare", true, true, false, false},
    {"--pairs", "a file", "compare", false, true, false, false},
    {"--out", "a folder", "propose", false, false, true, false},
    {"--slices", "a number", "propose", false, false, true, false},
    {"--rows", "FIRST:LAST", "propose", false, false, true, false},
    {"--orientation", "sagittal, axial or coronal", "propose", false, false, true, false},
    {"--volume-root", "a folder", "agree", false, false, false, true},
};

const char* CommandName(MspCommandKind kind) {
  switch (kind) {
    case MspCommandKind::kFit:
      return "fit";
    case MspCommandKind::kCompare:
      return "compare";
    case MspCommandKind::kAgree:
      return "agree";
    // Any other kind is named propose, since only the four kinds of the shared loop reach here.
    default:
      return "propose";
  }
}

bool TakenBy(const ValueOption& option, MspCommandKind kind) {
  switch (kind) {
    case MspCommandKind::kFit:
      return option.fit;
    case MspCommandKind::kCompare:
      return option.compare;
    case MspCommandKind::kAgree:
      return option.agree;
    // The default stands for propose, the only other kind that reaches the shared loop.
    default:
      return option.propose;
  }
}

// A whole number of at most nine digits, without a sign.
bool ParseCount(const std::string& text, int* value) {
  // At most nine digits keep v below 10^9, within any int of at least 32 bits, so the sum cannot
  // overflow; "007" reads as 7.
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// The values of propose's options, checked; a problem in one line, or "".
std::string ReadProposeSettings(const std::map<std::string, std::string>& given,
                                ProposeSettings* settings) {
  // Looks an option up among the collected values and gives nullptr when it was not given.
  auto value = [&given](const char* name) {
    const auto found = given.find(name);
    return found == given.end() ? nullptr : &found->second;
  };
  // --out is stored as given, without any check of the folder.
  if (const std::string* out = value("--out")) settings->out_dir = *out;
  // --slices is read before --rows, so the distinct-rows check below uses the count asked for, or
  // the value settings already held.
  if (const std::string* slices = value("--slices")) {
    if (!ParseCount(*slices, &settings->slices) || settings->slices < kFewestMarkedSlices ||
        settings->slices > kMaxMarkedSlices) {
      return "--slices takes a whole number from " + std::to_string(kFewestMarkedSlices) + " to " +
             std::to_string(kMaxMarkedSlices) + ", not \"" + *slices + "\"";
    }
  }
  if (const std::string* rows = value("--rows")) {
    const size_t colon = rows->find(':');
    // The first colon splits FIRST from LAST. "10:" or ":5" fails because an empty side is not a
    // count, and a second colon leaves a colon in LAST, which then fails.
    if (colon == std::string::npos || !ParseCount(rows->substr(0, colon), &settings->first_row) ||
        !ParseCount(rows->substr(colon + 1), &settings->last_row)) {
      return "--rows takes FIRST:LAST, two row numbers from 0, not \"" + *rows + "\"";
    }
    settings->rows_given = true;
    const int first = settings->first_row, last = settings->last_row, n = settings->slices;
    if (!MarkedSlicesDistinct(first, last, n)) {
      // The nearest range from the same first row, in the direction asked where it fits.
      const bool down = last < first && first - n - 1 >= 0;
      const int widest = down ? first - n - 1 : first + n - 1;
      return "--rows " + *rows + " is too narrow for " + std::to_string(n) +
             " slices, each of which needs a row of its own; the smallest range that works is " +
             std::to_string(first) + ":" + std::to_string(widest);
    }
  }
  if (const std::string* orientation = value("--orientation")) {
    bool known = false;
    // Compares against OrientationName of each of the three, so the accepted words are exactly
    // those names, matched case by case.
    for (const Orientation o : {Orientation::kSagittal, Orientation::kAxial, Orientation::kCoronal}) {
      if (*orientation == OrientationName(o)) {
        settings->orientation = o;
        settings->orientation_given = true;
        known = true;
      }
    }
    if (!known) {
      return "--orientation takes sagittal, axial or coronal, not \"" + *orientation + "\"";
    }
  }
  return "";
}

}  // namespace

std::string ParseMspCommandLine(int argc, const char* const* argv, MspCommand* command) {
  *command = MspCommand{};
  // The scan stops at "--", so a file named --help after it stays a file. It runs before the
  // command is known, so "fit --help" answers help even when the rest is wrong. Whichever of help
  // and version comes first wins.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    // Returns "" with the command left as reset above.
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return "";
    if (std::strcmp(argv[i], "--version") == 0) {
      command->kind = MspCommandKind::kVersion;
      return "";
    }
  }
  // With only the program name there is no command word to read.
  if (argc < 2) return "expected a command, fit, compare, propose, agree, report or align";
  const std::string name = argv[1];
  // report and align have their own options and parse every word themselves, files included.
  if (name == "report") return ParseReportCommandLine(argc, argv, command);
  if (name == "fit") {
    command->kind = MspCommandKind::kFit;
  } else if (name == "compare") {
    command->kind = MspCommandKind::kCompare;
  } else if (name == "propose") {
    command->kind = MspCommandKind::kPropose;
  } else if (name == "agree") {
    command->kind = MspCommandKind::kAgree;
  } else if (name == "align") {
    return ParseAlignCommandLine(argc, argv, command);
  } else {
    return "unknown command \"" + name + "\" (fit, compare, propose, agree, report or align)";
  }

  bool only_files = false;
  std::map<std::string, std::string> given;
  // Word 1 is the command, so files and options start at word 2.
  for (int i = 2; i < argc; ++i) {
    const char* word = argv[i];
    // Words not starting with a dash, the single "-", and every word after "--" are files, kept in
    // order.
    if (only_files || word[0] != '-' || std::strcmp(word, "-") == 0) {
      command->files.push_back(word);
      continue;
    }
    if (std::strcmp(word, "--") == 0) {
      only_files = true;
      continue;
    }
    if (std::strcmp(word, "--csv") == 0) {
      command->csv = true;
      continue;
    }
    if (std::strcmp(word, "--force") == 0) {
      // Here --force belongs to propose alone; align's --force goes through the align parser.
      if (command->kind != MspCommandKind::kPropose) {
        return std::string("--force belongs to propose, not ") + CommandName(command->kind);
      }
      command->propose.force = true;
      continue;
    }
    const ValueOption* option = nullptr;
    const char* value = nullptr;
    for (const ValueOption& candidate : kValueOptions) {
      // Every candidate is tried, but IsOption's exact-name rule lets at most one match any word,
      // and a non-match leaves value untouched.
      if (IsOption(word, candidate.name, &value)) option = &candidate;
    }
    if (option == nullptr) return "unknown option \"" + std::string(word) + "\"";
    // The option is known but belongs to another command; the refusal names its owners from
    // `commands`.
    if (!TakenBy(*option, command->kind)) {
      return std::string(option->name) + " belongs to " + option->commands + ", not " +
             CommandName(command->kind);
    }
    const std::string needs = std::string(option->name) + " needs " + option->needs;
    if (value == nullptr) {
      // A bare option as the last word has no value to take.
      if (i + 1 == argc) return needs;
      // The next word is another option, not this one's value (a value that starts with a dash
      // is given as --option=VALUE).
      const char* next = argv[i + 1];
      if (next[0] == '-' && (next[1] == '-' || std::isalpha(static_cast<unsigned char>(next[1])))) {
        return needs + ", found the option " + next;
      }
      // Consumes the next word as the value, so the loop does not see it again as a file or
      // option.
      value = argv[++i];
    }
    // An empty value, such as "--out=" or an empty next word, is refused like a missing one.
    if (*value == '\0') return needs;
    // The map keeps the first value; a repeat, inline or not, is refused rather than overriding
    // it.
    if (!given.emplace(option->name, value).second) {
      return std::string(option->name) + " is given twice";
    }
  }
  // TakenBy has already refused these options for other commands, so each field can only be set
  // for a command that accepts it.
  if (given.count("--volume") != 0) command->volume = given["--volume"];
  if (given.count("--pairs") != 0) command->pair_list = given["--pairs"];
  if (given.count("--volume-root") != 0) command->volume_root = given["--volume-root"];

  switch (command->kind) {
    case MspCommandKind::kFit:
      if (command->files.empty()) return "fit needs at least one point file";
      break;
    case MspCommandKind::kCompare:
      // An odd count is refused first, so a file is never left without its partner; zero files
      // pass only with --pairs.
      if (command->files.size() % 2 != 0) return "compare needs its point files in pairs";
      if (command->files.empty() && command->pair_list.empty()) {
        return "compare needs a pair of point files or --pairs LIST";
      }
      break;
    case MspCommandKind::kAgree:
      // agree measures pairs of folders, so it needs at least two.
      if (command->files.size() < 2) return "agree needs at least two folders";
      break;
    default:
      // The volume count is checked before propose's option values, so a command with no volume
      // reports that first; the settings check's answer is then returned as it is.
      if (command->files.empty()) return "propose needs at least one volume";
      return ReadProposeSettings(given, &command->propose);
  }
  return "";
}
