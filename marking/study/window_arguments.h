#pragma once
// The window's command line: "dorvane [VOLUME]" or "dorvane --study DIR [--rater ID] [--out DIR]",
// each option also as --option=VALUE.
#include <string>
#include <vector>

struct WindowArguments {
  std::string volume;  // a volume to open
  std::string study;   // a study to open, with its rater and output folder
  std::string rater;
  std::string out;
  std::string problem;  // a command line that cannot be followed, said in a box; else ""
};

// What "dorvane --help" (or -h) and "dorvane --version" print, answered before any display is
// needed; "" when `args` (without the program's name) ask neither, the window's own case.
std::string WindowCommandLineAnswer(const std::vector<std::string>& args);

// Reads `args` (without the program's name). An unknown option, an option without its value and
// --rater or --out without --study set `problem`.
WindowArguments ReadWindowArguments(const std::vector<std::string>& args);
