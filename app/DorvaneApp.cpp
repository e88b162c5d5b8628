#include "app/DorvaneApp.h"

#include <wx/filename.h>

#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "app/MessageBox.h"
#include "marking/study/window_arguments.h"

bool MainFrmApp::OnInit() {
  MainFrm* frame = new MainFrm(nullptr, wxID_ANY, wxT("Dorvane"), wxDefaultPosition, wxDefaultSize,
                               wxDEFAULT_FRAME_STYLE);
  SetTopWindow(frame);
  frame->Show();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(std::string(argv[i].utf8_str()));
  const WindowArguments start = ReadWindowArguments(args);
  if (!start.problem.empty()) {
    ShowMessageBox(wxString::FromUTF8(start.problem), wxT("Dorvane"), wxOK | wxICON_EXCLAMATION,
                   frame);
  } else if (!start.study.empty()) {
    // "dorvane --study DIR [--rater ID] [--out DIR]" opens the study once the window runs.
    const wxString study = wxString::FromUTF8(start.study);
    const wxString rater = wxString::FromUTF8(start.rater);
    const wxString out = wxString::FromUTF8(start.out);
    frame->CallAfter([frame, study, rater, out] { frame->OpenStudy(study, rater, out); });
  } else if (!start.volume.empty()) {
    // "dorvane PATH" opens that volume once the welcome box is gone and the window runs.
    wxFileName volume(wxString::FromUTF8(start.volume));
    volume.MakeAbsolute();
    const wxString path = volume.GetFullPath();
    frame->CallAfter([frame, path] { frame->OpenVolumePath(path); });
  }
  return true;
}

int MainFrmApp::OnExit() {
  return 0;
}
