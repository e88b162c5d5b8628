// The frame's event table: which handler answers which control, tool, menu item and window event.
#include "app/MainFrm.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MainFrm, wxFrame)
  EVT_CHAR(MainFrm::OnChar)
  // Under GTK the frame never keeps the focus itself; the hook brings the marking keys to OnChar.
  EVT_CHAR_HOOK(MainFrm::OnCharHook)
  EVT_CLOSE(MainFrm::OnClose)
  EVT_SIZE(MainFrm::OnSize)
  EVT_MOVE(MainFrm::OnMove)
  EVT_ACTIVATE(MainFrm::MainFrmActivate)
  EVT_SPINCTRL(ID_WXSPINCTRL1, MainFrm::WxSpinCtrl1Updated)
  EVT_SPINCTRL(ID_BRIGHTSPIN, MainFrm::BrightSpinUpdated)
  EVT_SPINCTRL(ID_CONTRASTSPIN, MainFrm::ContrastSpinUpdated)
  EVT_BUTTON(ID_SAVEBUTTON, MainFrm::SaveButtonClick1)
  EVT_BUTTON(ID_WXBUTTON3, MainFrm::WxButton3Click)
  EVT_BUTTON(ID_WXBUTTON2, MainFrm::WxButton2Click)
  EVT_BUTTON(ID_WXBUTTON1, MainFrm::WxButton1Click)
  EVT_BUTTON(ID_FITBUTTON, MainFrm::FitButtonClick)
  EVT_BUTTON(ID_PREVBUTTON, MainFrm::PrevButtonClick)
  EVT_BUTTON(ID_NEXTBUTTON, MainFrm::NextButtonClick1)
  EVT_MENU(ID_MNU_LOADVOLUME, MainFrm::OpenClick)
  EVT_MENU(ID_MNU_OPENDICOMFOLDER, MainFrm::OpenDicomFolderClick)
  EVT_MENU(ID_MNU_OPENSTUDY, MainFrm::OpenStudyClick)
  // The File menu's "Save MSP" saves like the button.
  EVT_MENU(ID_MNU_SAVEMSP, MainFrm::SaveButtonClick1)
  EVT_MENU(ID_MNU_EXPORTALIGNED, MainFrm::ExportAlignedClick)
  EVT_MENU(ID_MNU_EXIT, MainFrm::ExitClick)
  EVT_MENU(ID_MNU_HELP, MainFrm::OnHelp)
  EVT_MENU(ID_MNU_ABOUTDORVANE, MainFrm::About2Click)
  EVT_MENU(ID_MNU_UNDO, MainFrm::UndoClick)
  EVT_MENU(ID_MNU_REDO, MainFrm::RedoClick)
  EVT_MENU(ID_WXTOOLBUTTON2, MainFrm::WxToolButton2Click)
  EVT_MENU(ID_WXTOOLBUTTON1, MainFrm::OpenClick)
  EVT_MENU(ID_PROPOSETOOL, MainFrm::ProposeToolClick)
  EVT_CHECKBOX(ID_PLANECHECKBOX, MainFrm::PlaneCheckBoxClick)
wxEND_EVENT_TABLE();  // the semicolon ends the table for the formatter
// clang-format on
