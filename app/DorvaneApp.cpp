#include "app/DorvaneApp.h"

#include <wx/filename.h>

#include "app/MainFrm.h"

bool MainFrmApp::OnInit() {
  MainFrm* frame = new MainFrm(nullptr, wxID_ANY, wxT("Dorvane"), wxDefaultPosition, wxDefaultSize,
                               wxDEFAULT_FRAME_STYLE);
  SetTopWindow(frame);
  frame->Show();
  // "dorvane PATH" opens that volume once the welcome box is gone and the window runs.
  if (argc > 1) {
    wxFileName volume(argv[1]);
    volume.MakeAbsolute();
    const wxString path = volume.GetFullPath();
    frame->CallAfter([frame, path] { frame->OpenVolumePath(path); });
  }
  return true;
}

int MainFrmApp::OnExit() {
  return 0;
}
