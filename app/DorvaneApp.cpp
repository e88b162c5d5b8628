#include "app/DorvaneApp.h"

#include <wx/filename.h>

#include "app/MainFrm.h"
#include "app/MessageBox.h"

namespace {

// What the command line asks for: a volume, or a study with its rater and output folder.
struct StartArguments {
  wxString volume;
  wxString study;
  wxString rater;
  wxString out;
  wxString problem;  // a command line that cannot be followed, said in a box
};

// Reads "PATH" or "--study DIR [--rater ID] [--out DIR]" (each option also as --option=VALUE).
StartArguments ReadStartArguments(int argc, const wxArrayString& argv) {
  StartArguments start;
  for (int i = 1; i < argc; ++i) {
    const wxString arg = argv[i];
    wxString* target = nullptr;
    wxString name = arg.BeforeFirst(wxT('='));
    if (name == wxT("--study")) target = &start.study;
    if (name == wxT("--rater")) target = &start.rater;
    if (name == wxT("--out")) target = &start.out;
    if (target == nullptr && arg.StartsWith(wxT("--"))) {
      start.problem = wxT("Unknown option ") + arg +
                      wxT(".\nUsage: dorvane [VOLUME]\n       dorvane --study DIR [--rater ID] "
                          "[--out DIR]");
      return start;
    }
    if (target == nullptr) {
      start.volume = arg;
      continue;
    }
    if (arg.Contains(wxT("="))) {
      *target = arg.AfterFirst(wxT('='));
    } else if (i + 1 < argc) {
      *target = argv[++i];
    } else {
      start.problem = name + wxT(" needs a value.");
      return start;
    }
  }
  if (start.study.empty() && (!start.rater.empty() || !start.out.empty()))
    start.problem = wxT("--rater and --out belong to --study.");
  return start;
}

}  // namespace

bool MainFrmApp::OnInit() {
  MainFrm* frame = new MainFrm(nullptr, wxID_ANY, wxT("Dorvane"), wxDefaultPosition, wxDefaultSize,
                               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX);
  SetTopWindow(frame);
  frame->Show();
  const StartArguments start = ReadStartArguments(argc, argv.GetArguments());
  if (!start.problem.empty()) {
    ShowMessageBox(start.problem, wxT("Dorvane"), wxOK | wxICON_EXCLAMATION, frame);
  } else if (!start.study.empty()) {
    // "dorvane --study DIR [--rater ID] [--out DIR]" opens the study once the window runs.
    frame->CallAfter([frame, start] { frame->OpenStudy(start.study, start.rater, start.out); });
  } else if (!start.volume.empty()) {
    // "dorvane PATH" opens that volume once the welcome box is gone and the window runs.
    wxFileName volume(start.volume);
    volume.MakeAbsolute();
    const wxString path = volume.GetFullPath();
    frame->CallAfter([frame, path] { frame->OpenVolumePath(path); });
  }
  return true;
}

int MainFrmApp::OnExit() {
  return 0;
}
