#include "app/StudyRaters.h"

#include <wx/log.h>

#include <string>

#include "app/UserConfig.h"
#include "marking/study/sha256.h"

namespace {

// Keys cannot hold every character a path may hold ('/' makes groups): the path's hash stands
// for it.
wxString StudyKey(const wxString& study_root) {
  return wxT("/Raters/") + wxString(Sha256Hex(std::string(study_root.utf8_str())));
}

}  // namespace

wxString RememberedRater(const wxString& study_root) {
  wxLogNull quiet;  // a config file that cannot be read remembers nobody
  const std::unique_ptr<wxFileConfig> config = OpenUserConfig();
  return config ? config->Read(StudyKey(study_root), wxEmptyString) : wxString();
}

void RememberRater(const wxString& study_root, const wxString& rater) {
  wxLogNull quiet;  // not remembered is asked again next time, nothing worse
  const std::unique_ptr<wxFileConfig> config = OpenUserConfig();
  if (!config) return;
  config->Write(StudyKey(study_root), rater);
  config->Flush();
}
