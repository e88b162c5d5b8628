/*
 * Opens the per-user configuration file, the same file and path that remember the window's place,
 * for reading and writing.
 */
#include "app/UserConfig.h"

#include <wx/filename.h>

#include <cstdlib>
#include <string>

#include "marking/window/window_place.h"

std::unique_ptr<wxFileConfig> OpenUserConfig() {
  const std::string path = WindowConfigFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  // An empty path means neither environment variable gave a user folder, so there is no file to
  // open.
  if (path.empty()) return nullptr;
  const wxFileName file(wxString::FromUTF8(path));
  // The whole folder chain is made so that the first write can create the file; a failure here is
  // not checked.
  wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  return std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, file.GetFullPath(),
                                        wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}
