#pragma once
// The application object: the toolkit creates the one instance at start-up and runs its event
// loop until the main window is gone.
#include <wx/app.h>

class MainFrmApp : public wxApp {
 public:
  // Builds and shows the main window (which shows the welcome box first), then opens the volume
  // named on the command line, or the study of "--study DIR [--rater ID] [--out DIR]"; always
  // true.
  bool OnInit() override;
  // Nothing to release; returns 0.
  int OnExit() override;
};
