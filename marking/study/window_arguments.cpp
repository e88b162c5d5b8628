/*
 * Reads the window's command line. WindowCommandLineAnswer only looks for help or version requests
 * and returns their text. ReadWindowArguments fills a WindowArguments in one pass and stops at the
 * first argument it cannot follow; the rule linking --rater and --out to --study is checked after
 * the pass.
 */
#include "marking/study/window_arguments.h"

#include "marking/study/dorvane_version.h"

namespace {

const char kWindowUsage[] =
    "Usage: dorvane [VOLUME]\n"
    "       dorvane --study DIR [--rater ID] [--out DIR]\n"
    "       dorvane --help | -h | --version\n";

const char kWindowHelp[] =
    "\n"
    "Opens the window in which the mid-sagittal plane of a head volume is marked, slice by slice.\n"
    "\n"
    "VOLUME        a volume to open at once: SCN .scn, Analyze 7.5 .hdr, NIfTI .nii, .nii.gz or a\n"
    "              NIfTI .hdr pair, or a DICOM file or folder\n"
    "--study DIR   open the study (a BIDS tree or a folder of volumes) in DIR\n"
    "--rater ID    the rater whose marks are saved (with --study; asked for when not given)\n"
    "--out DIR     where the rater's point files go (with --study; by default the study's\n"
    "              derivatives/dorvane-ID)\n"
    "\n"
    "Each option may also be given as --option=VALUE. For the command line without a window, see\n"
    "dorvane-msp --help.\n";

}  // namespace

std::string WindowCommandLineAnswer(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // Arguments are scanned in order, so for "--version --help" the version is printed.
    if (arg == "--help" || arg == "-h") return std::string(kWindowUsage) + kWindowHelp;
    if (arg == "--version") return std::string("dorvane ") + DorvaneVersion() + "\n";
  }
  return "";
}

WindowArguments ReadWindowArguments(const std::vector<std::string>& args) {
  WindowArguments start;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // With no '=', equals is npos and name is the whole argument; "--out=/x" gives name "--out"
    // and value "/x".
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    std::string* target = nullptr;
    if (name == "--study") target = &start.study;
    if (name == "--rater") target = &start.rater;
    if (name == "--out") target = &start.out;
    // Only a leading "--" makes an option; any other argument is taken as a volume.
    if (target == nullptr && arg.rfind("--", 0) == 0) {
      start.problem = "Unknown option " + arg + ".\n" + kWindowUsage;
      // pop_back removes the usage text's final newline.
      start.problem.pop_back();
      return start;
    }
    if (target == nullptr) {
      // Later plain arguments are ignored.
      if (start.volume.empty()) start.volume = arg;  // the first, as ever
    } else if (equals != std::string::npos) {
      *target = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      *target = args[++i];
    } else {
      start.problem = name + " needs a value.";
      return start;
    }
  }
  // This is checked after the loop, so option order does not matter.
  if (start.study.empty() && (!start.rater.empty() || !start.out.empty()))
    start.problem = "--rater and --out belong to --study.";
  return start;
}
