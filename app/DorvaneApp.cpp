#include "app/DorvaneApp.h"

#include "app/MainFrm.h"

bool MainFrmApp::OnInit() {
  MainFrm* frame = new MainFrm(nullptr, wxID_ANY, wxT("Dorvane"), wxDefaultPosition, wxDefaultSize,
                               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX);
  SetTopWindow(frame);
  frame->Show();
  return true;
}

int MainFrmApp::OnExit() {
  return 0;
}
