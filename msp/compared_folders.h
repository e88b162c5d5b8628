#pragma once
// The folders of point files that agree and report compare, as given on the command line, and
// where the volumes of their point files are looked for.
#include <string>
#include <vector>

#include "msp/command_line.h"
#include "msp/volume_agreement.h"

// The folders as given, with their raters, into *folders. A problem in one line when two are one
// folder or stand for one rater (a report could not tell them apart), else "".
std::string FoldersOf(const std::vector<std::string>& given, std::vector<RaterFolder>* folders);

// Where volumes are looked for: --volume-root, else the study roots of the folders.
std::vector<std::string> VolumeRoots(const MspCommand& command,
                                     const std::vector<RaterFolder>& folders);
