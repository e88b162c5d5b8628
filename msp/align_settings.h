#pragma once
// What dorvane-msp align is told beyond its volume.
#include <string>

struct AlignSettings {
  std::string marks;        // --marks POINTFILE; empty: the volume's own point file
  bool propose = false;     // --propose: the automatic proposal instead of marks
  std::string out_prefix;   // --out PREFIX; empty: beside the volume, named after it
  bool header_only = false; // --header-only: the voxels kept, the header moved
  bool force = false;       // --force: replace existing outputs
};
