#pragma once
// The user's own Dorvane configuration file (WindowConfigFile: dorvane/dorvane.ini under
// $XDG_CONFIG_HOME or ~/.config), where the window's place and each study's rater are remembered.
#include <wx/fileconf.h>

#include <memory>

// The file opened for reading and writing, its folder made when missing; null when there is no
// user folder to keep it in.
std::unique_ptr<wxFileConfig> OpenUserConfig();
