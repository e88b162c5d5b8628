#include "app/StudyRaters.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "marking/study/sha256.h"

namespace {

// The file under the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
wxString StudyConfigFile() {
  wxString base;
  if (!wxGetEnv(wxT("XDG_CONFIG_HOME"), &base) || base.empty())
    base = wxFileName::GetHomeDir() + wxT("/.config");
  return base + wxT("/dorvane/studies.ini");
}

// Keys cannot hold every character a path may hold ('/' makes groups): the path's hash stands
// for it.
wxString StudyKey(const wxString& study_root) {
  return wxT("/Raters/") + wxString(Sha256Hex(std::string(study_root.utf8_str())));
}

}  // namespace

wxString RememberedRater(const wxString& study_root) {
  wxFileConfig config(wxEmptyString, wxEmptyString, StudyConfigFile(), wxEmptyString,
                      wxCONFIG_USE_LOCAL_FILE);
  return config.Read(StudyKey(study_root), wxEmptyString);
}

void RememberRater(const wxString& study_root, const wxString& rater) {
  const wxString file = StudyConfigFile();
  wxFileName::Mkdir(wxFileName(file).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  wxFileConfig config(wxEmptyString, wxEmptyString, file, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
  config.Write(StudyKey(study_root), rater);
  config.Flush();
}
