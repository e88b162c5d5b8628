#pragma once
// The rater last named for each study, kept in the user's own configuration file (the one that
// remembers the window, never in the study's folder, which may be read-only or shared), so that it
// is asked only once per study.
#include <wx/string.h>

// The rater remembered for the study at `study_root` (absolute), or "" when none is.
wxString RememberedRater(const wxString& study_root);

// Remembers `rater` for the study at `study_root`.
void RememberRater(const wxString& study_root, const wxString& rater);
