// The frame's event table: which handler answers which control, tool, menu item and window event.
#include "app/MainFrm.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MainFrm, wxFrame)
  EVT_CHAR(MainFrm::OnChar)
  // Under GTK the frame never keeps the focus itself; the hook brings the marking keys to OnChar.
  EVT_CHAR_HOOK(MainFrm::OnCharHook)
  EVT_CLOSE(MainFrm::OnClose)
  EVT_ACTIVATE(MainFrm::MainFrmActivate)
  EVT_MENU(ID_MNU_EXIT, MainFrm::ExitClick)
  EVT_MENU(ID_MNU_HELP, MainFrm::OnHelp)
  EVT_MENU(ID_MNU_ABOUTDORVANE, MainFrm::About2Click)
wxEND_EVENT_TABLE()
    // clang-format on
