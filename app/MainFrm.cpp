#include "app/MainFrm.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/icon.h>

#include <initializer_list>
#include <string>

#include "app/ControlFont.h"
#include "app/MarkingGlobals.h"
#include "app/images/MainFrm_NextButton_XPM.xpm"
#include "app/images/MainFrm_PrevButton_XPM.xpm"
#include "app/images/MainFrm_ProposeButton_XPM.xpm"
#include "app/images/MainFrm_WxToolButton1_XPM.xpm"
#include "app/images/MainFrm_WxToolButton2_XPM.xpm"
#include "app/images/Self_MainFrm_XPM.xpm"
#include "import/volume_kind.h"
#include "marking/window/window_place.h"

namespace {

// A static text or a check box is sized for its label when it is created. GTK applies a control's
// own font only once the window is shown, so until then the size is that of the default font, and a
// larger face would cut the label off.
void FitToLabel(wxWindow* labelled) {
  labelled->InvalidateBestSize();
  labelled->SetSize(labelled->GetBestSize());
}

// GTK puts a spin control's - and + buttons beside its text and cannot draw it smaller than its
// natural size (it prints critical warnings and leaves the buttons out): a spin control gets a
// width that holds its text and both buttons, and its natural height.
wxSize SpinSize(int width) {
  return wxSize(width, wxDefaultCoord);
}

// A filter of the file dialog: "title (*.a;*.b)|*.a;*.b" for the name endings of the kinds.
wxString KindFilter(const wxString& title, std::initializer_list<VolumeKind> kinds) {
  wxArrayString patterns;
  for (const VolumeKind kind : kinds) {
    for (const std::string& ending : VolumeKindEndings(kind)) {
      const wxString pattern = wxT("*") + wxString::FromUTF8(ending);
      if (patterns.Index(pattern) == wxNOT_FOUND) patterns.Add(pattern);
    }
  }
  const wxString joined = wxJoin(patterns, wxT(';'), wxT('\0'));
  return title + wxT(" (") + joined + wxT(")|") + joined;
}

// The file dialog's filters, from the one table of volume kinds.
wxString VolumeWildcard() {
  using K = VolumeKind;
  return KindFilter(wxT("MRI files"), {K::kNifti, K::kAnalyze, K::kScn, K::kDicom}) + wxT("|") +
         KindFilter(wxT("NIfTI files"), {K::kNifti}) + wxT("|") +
         KindFilter(wxT("DICOM files"), {K::kDicom}) + wxT("|") +
         KindFilter(wxT("Analyze and SCN files"), {K::kAnalyze, K::kScn}) + wxT("|") +
         KindFilter(wxT("Analyze files"), {K::kAnalyze}) + wxT("|") +
         KindFilter(wxT("Scene files"), {K::kScn}) + wxT("|All Files(*.*)| *.*");
}

}  // namespace

MainFrm::MainFrm(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                 const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style, wxT("frame")),
      loaded(0),
      robust_max(0),
      lines{},
      slice_images{},
      zoomed_image(nullptr),
      active_slice(0),
      zoom(2.0),
      WxScrolledWindow1(nullptr),
      WxStaticBitmap1(nullptr),
      WxStaticText5(nullptr),
      WxSpinCtrl1(nullptr),
      BrightSpin(nullptr),
      ContrastSpin(nullptr),
      WxStaticText4(nullptr),
      WxStaticText3(nullptr),
      SaveButton(nullptr),
      WxButton3(nullptr),
      WxButton2(nullptr),
      WxButton1(nullptr),
      WxStaticText1(nullptr),
      WxStaticBox1(nullptr),
      PrevButton(nullptr),
      NextButton(nullptr),
      WxMenuBar1(nullptr),
      WxOpenFileDialog1(nullptr),
      WxStaticText2(nullptr),
      LogMemo(nullptr),
      SliceNumText(nullptr),
      WxToolBar1(nullptr),
      WxStatusBar1(nullptr),
      PlaneCheckBox(nullptr) {
  volume_path = wxEmptyString;
  keep_timer_.SetOwner(this);
  Bind(wxEVT_TIMER, &MainFrm::KeepTimerFired, this, keep_timer_.GetId());
  CreateGUIControls();
  ShowInstructions();
}

// The controls belong to the window tree, which destroys them after this. The file dialog is the
// exception under GTK: created while the frame is still hidden, it gets no parent, and nothing
// else would ever release it.
MainFrm::~MainFrm() {
  ReleaseVolume();
  ReleaseStudyLock();
  DestroyImage(zoomed_image);
  if (WxOpenFileDialog1 != nullptr && WxOpenFileDialog1->GetParent() != this) {
    delete WxOpenFileDialog1;
  }
}

void MainFrm::CreateGUIControls() {
  WxStatusBar1 = new wxStatusBar(this, ID_WXSTATUSBAR1, wxST_SIZEGRIP, wxT("statusBar"));
  WxStatusBar1->SetFieldsCount(1);
  const int status_widths[1] = {-1};
  WxStatusBar1->SetStatusWidths(1, status_widths);
  WxStatusBar1->SetStatusText(wxT("Welcome"), 0);

  WxToolBar1 = new wxToolBar(this, ID_WXTOOLBAR1, wxPoint(0, 0), wxSize(741, 29),
                             wxTB_HORIZONTAL | wxNO_BORDER, wxT("toolbar"));
  WxToolBar1->SetFont(ControlFont(8));
  WxToolBar1->AddTool(ID_WXTOOLBUTTON1, wxEmptyString, wxBitmap(MainFrm_WxToolButton1_XPM),
                      wxNullBitmap, wxITEM_NORMAL, wxT("Load Volume"), wxT("Load Volume"), nullptr);
  WxToolBar1->AddTool(ID_WXTOOLBUTTON2, wxEmptyString, wxBitmap(MainFrm_WxToolButton2_XPM),
                      wxNullBitmap, wxITEM_NORMAL, wxT("Save MSP"), wxT("Save MSP"), nullptr);
  WxToolBar1->AddTool(ID_PROPOSETOOL, wxEmptyString, wxBitmap(MainFrm_ProposeButton_XPM),
                      wxNullBitmap, wxITEM_NORMAL, wxT("Propose Midline (G)"),
                      wxT("Propose Midline (G)"), nullptr);

  SliceNumText = new wxStaticText(this, ID_SLICENUMTEXT, wxT("Slice 1/5"), wxPoint(619, 66),
                                  wxDefaultSize, 0, wxT("SliceNumText"));
  SliceNumText->SetFont(ControlFont(10, wxFONTWEIGHT_BOLD));

  LogMemo = new wxTextCtrl(this, ID_LOGMEMO, wxEmptyString, wxPoint(567, 424), wxSize(165, 144),
                           wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, wxT("LogMemo"));
  // No length limit (maximum length 0): a multi-line GTK text control has none to lift, and
  // SetMaxLength is only for single-line ones there.
  LogMemo->SetFont(ControlFont(8));

  WxStaticText2 = new wxStaticText(this, ID_WXSTATICTEXT2, wxT("Log Information:"),
                                   wxPoint(568, 406), wxDefaultSize, 0, wxT("WxStaticText2"));
  WxStaticText2->SetFont(ControlFont(8));

  WxOpenFileDialog1 =
      new wxFileDialog(this, wxT("Choose a file"), wxEmptyString, wxEmptyString, VolumeWildcard(),
                       wxFD_OPEN, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
  // GTK's file dialog does not take the name passed to it.
  WxOpenFileDialog1->SetName(wxT("filedlg"));

  WxMenuBar1 = new wxMenuBar();
  wxMenu* file_menu = new wxMenu();
  file_menu->Append(ID_MNU_LOADVOLUME, wxT("&Load Volume..."), wxEmptyString, wxITEM_NORMAL);
  file_menu->Append(ID_MNU_OPENDICOMFOLDER, wxT("Open DICOM &Folder..."), wxEmptyString,
                    wxITEM_NORMAL);
  file_menu->Append(ID_MNU_OPENSTUDY, wxT("Open &Study..."), wxEmptyString, wxITEM_NORMAL);
  file_menu->Append(ID_MNU_SAVEMSP, wxT("&Save MSP"), wxEmptyString, wxITEM_NORMAL);
  file_menu->Append(ID_MNU_EXPORTALIGNED, wxT("Export Aligned Volume..."), wxEmptyString,
                    wxITEM_NORMAL);
  file_menu->AppendSeparator();
  file_menu->Append(ID_MNU_EXIT, wxT("E&xit"), wxEmptyString, wxITEM_NORMAL);
  WxMenuBar1->Append(file_menu, wxT("&File"));
  wxMenu* help_menu = new wxMenu();
  help_menu->Append(ID_MNU_HELP, wxT("&Help"), wxEmptyString, wxITEM_NORMAL);
  help_menu->Append(ID_MNU_ABOUTDORVANE, wxT("About Dorvane"), wxEmptyString, wxITEM_NORMAL);
  WxMenuBar1->Append(help_menu, wxT("&Help"));
  SetMenuBar(WxMenuBar1);
  AddEditMenu();

  NextButton =
      new wxBitmapButton(this, ID_NEXTBUTTON, wxBitmap(MainFrm_NextButton_XPM), wxPoint(687, 52),
                         wxSize(45, 45), wxBU_AUTODRAW, wxDefaultValidator, wxT("NextButton"));
  NextButton->SetFont(ControlFont(8));

  PrevButton =
      new wxBitmapButton(this, ID_PREVBUTTON, wxBitmap(MainFrm_PrevButton_XPM), wxPoint(566, 54),
                         wxSize(45, 45), wxBU_AUTODRAW, wxDefaultValidator, wxT("PrevButton"));
  PrevButton->SetFont(ControlFont(8));

  WxStaticBox1 = new wxStaticBox(this, ID_WXSTATICBOX1, wxT("Controls"), wxPoint(567, 211),
                                 wxSize(163, 188), 0, wxT("groupBox"));
  WxStaticBox1->SetFont(ControlFont(8));

  WxStaticText1 = new wxStaticText(this, ID_WXSTATICTEXT1, wxT("Zoom"), wxPoint(577, 245),
                                   wxDefaultSize, 0, wxT("WxStaticText1"));
  WxStaticText1->SetFont(ControlFont(8));

  WxButton1 = new wxButton(this, ID_WXBUTTON1, wxT("1.0x"), wxPoint(609, 237), wxSize(36, 22), 0,
                           wxDefaultValidator, wxT("WxButton1"));
  WxButton1->SetFont(ControlFont(8));

  WxButton2 = new wxButton(this, ID_WXBUTTON2, wxT("1.5x"), wxPoint(646, 237), wxSize(36, 22), 0,
                           wxDefaultValidator, wxT("WxButton2"));
  WxButton2->SetFont(ControlFont(8));

  WxButton3 = new wxButton(this, ID_WXBUTTON3, wxT("2.0x"), wxPoint(683, 237), wxSize(36, 22), 0,
                           wxDefaultValidator, wxT("WxButton3"));
  WxButton3->SetFont(ControlFont(8));

  // Below "2.0x": the zoom row has no room left at the window's smallest size.
  FitButton = new wxButton(this, ID_FITBUTTON, wxT("Fit"), wxPoint(683, 259), wxSize(36, 22), 0,
                           wxDefaultValidator, wxT("FitButton"));
  FitButton->SetFont(ControlFont(8));

  SaveButton = new wxButton(this, ID_SAVEBUTTON, wxT("Save MSP"), wxPoint(566, 158),
                            wxSize(165, 45), 0, wxDefaultValidator, wxT("SaveButton"));
  SaveButton->SetFont(ControlFont(8));

  WxStaticText3 = new wxStaticText(this, ID_WXSTATICTEXT3, wxT("Contrast"), wxPoint(574, 266),
                                   wxDefaultSize, 0, wxT("WxStaticText3"));
  WxStaticText3->SetFont(ControlFont(8));

  WxStaticText4 = new wxStaticText(this, ID_WXSTATICTEXT4, wxT("Brightness"), wxPoint(574, 320),
                                   wxDefaultSize, 0, wxT("WxStaticText4"));
  WxStaticText4->SetFont(ControlFont(8));

  ContrastSpin = new wxSpinCtrl(this, ID_CONTRASTSPIN, wxT("0"), wxPoint(574, 281), SpinSize(148),
                                wxSP_ARROW_KEYS, -5, 5, 0, wxT("wxSpinCtrl"));
  ContrastSpin->SetFont(ControlFont(8));

  BrightSpin = new wxSpinCtrl(this, ID_BRIGHTSPIN, wxT("0"), wxPoint(574, 335), SpinSize(148),
                              wxSP_ARROW_KEYS, -5, 5, 0, wxT("wxSpinCtrl"));
  BrightSpin->SetFont(ControlFont(8));

  WxSpinCtrl1 = new wxSpinCtrl(this, ID_WXSPINCTRL1, wxT("0"), wxPoint(566, 119), SpinSize(165),
                               wxSP_ARROW_KEYS, 0, 1000, 0, wxT("wxSpinCtrl"));
  WxSpinCtrl1->SetFont(ControlFont(8));

  WxStaticText5 = new wxStaticText(this, ID_WXSTATICTEXT5, wxT("Slice Number:"), wxPoint(567, 104),
                                   wxDefaultSize, 0, wxT("WxStaticText5"));
  WxStaticText5->SetFont(ControlFont(8));

  WxToolBar1->SetToolBitmapSize(wxSize(32, 32));
  WxToolBar1->Realize();
  SetToolBar(WxToolBar1);
  SetStatusBar(WxStatusBar1);
  SetTitle(wxT("Dorvane"));
  SetIcon(wxIcon(Self_MainFrm_XPM));
  SetSize(kFrameWidth, kFrameHeight);
  SetMinSize(wxSize(kFrameWidth, kFrameHeight));
  Center();

  // Created after the tool bar is attached, so that it lies below it.
  WxScrolledWindow1 = new wxScrolledWindow(this, wxID_ANY, wxPoint(13, 13), wxSize(535, 525),
                                           wxHSCROLL | wxVSCROLL, wxT("panel"));
  WxScrolledWindow1->SetBackgroundColour(*wxBLACK);
  ListenToPictureMouse(WxScrolledWindow1);

  PlaneCheckBox = new wxCheckBox(this, ID_PLANECHECKBOX, wxT("Fitted plane (P)"), wxPoint(577, 375),
                                 wxDefaultSize, 0, wxDefaultValidator, wxT("PlaneCheckBox"));
  PlaneCheckBox->SetFont(ControlFont(8));

  zoom = 2.0;
  orientation = Orientation::kSagittal;
  loaded = 0;
  AcceptDroppedVolumes();

  Show(true);
  for (wxWindow* label :
       std::initializer_list<wxWindow*>{SliceNumText, WxStaticText2, WxStaticText1, WxStaticText3,
                                        WxStaticText4, WxStaticText5, PlaneCheckBox}) {
    FitToLabel(label);
  }
  KeepControlPlaces();
  RestoreWindowPlace();
  SetFocus();
}
