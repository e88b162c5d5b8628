#pragma once
// What dorvane-msp report is told beyond its folders.
#include <string>

struct ReportSettings {
  std::string out_dir;       // --out REPORT_DIR: index.html and the pictures go there
  double flag_degrees = 2;   // --flag-degrees: two folders' planes further apart are flagged
  double flag_mm = 2;        // --flag-mm: the same for their mean distance in millimetres
};
