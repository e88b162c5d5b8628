#include "marking/study/window_arguments.h"

WindowArguments ReadWindowArguments(const std::vector<std::string>& args) {
  WindowArguments start;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    std::string* target = nullptr;
    if (name == "--study") target = &start.study;
    if (name == "--rater") target = &start.rater;
    if (name == "--out") target = &start.out;
    if (target == nullptr && arg.rfind("--", 0) == 0) {
      start.problem = "Unknown option " + arg +
                      ".\nUsage: dorvane [VOLUME]\n       dorvane --study DIR [--rater ID] "
                      "[--out DIR]";
      return start;
    }
    if (target == nullptr) {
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
  if (start.study.empty() && (!start.rater.empty() || !start.out.empty()))
    start.problem = "--rater and --out belong to --study.";
  return start;
}
