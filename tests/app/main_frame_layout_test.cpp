// The main window as built: every control with its class, label, name, place, size and font, the
// menus, the tools, the status bar, the file dialog and the frame itself.
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/font.h>
#include <wx/menu.h>

#include <memory>
#include <vector>

#include "main_frame_fixture.h"

namespace {

// A width of -1 stands for a control sized to its own best size. When the width is -1, the loop
// below replaces the whole expected size, height included, with GetBestSize().
constexpr int kFitsLabel = -1;      // a size of "fits its label"
// With -2 as the height, only the height comes from GetBestSize(). The width in the row stays and
// must be at least the control's best width.
constexpr int kNaturalHeight = -2;  // a height of "the control's own", with the width given
// Rows with 0 points skip every font check; the scrolled picture window is the one row that uses
// it.
constexpr int kDefaultFont = 0;

// One expected control. `member` points at the frame's field for that control, `cls` is matched
// with IsKindOf, and a null `label` skips the label check. `pos` is relative to the frame's client
// area, and `size` may hold the sentinels above.
struct ControlRow {
  const char* what;
  wxWindow* MainFrm::*member;
  wxClassInfo* cls;
  const wxChar* label;
  const wxChar* name;
  wxPoint pos;
  wxSize size;
  int font_points;
  bool bold;
};

// Turns a pointer to a field of any pointer type into one typed as wxWindow*, so controls of
// different classes fit in one array. The cast is reinterpret_cast because C++ has no implicit
// conversion between pointer-to-member types whose member types differ.
template <typename T>
wxWindow* MainFrm::*AsWindow(T* MainFrm::*member) {
  return reinterpret_cast<wxWindow * MainFrm::*>(member);
}

}  // namespace

// Each row is compared with the live control that SetUp's real window built, one SCOPED_TRACE per
// control so a failure names it.
TEST_F(MainFrmTest, ControlsAreCreatedAsInTheCreationTable) {
  const ControlRow rows[] = {
      {"SliceNumText",
       AsWindow(&MainFrm::SliceNumText),
       wxCLASSINFO(wxStaticText),
       wxT("Slice 1/5"),
       wxT("SliceNumText"),
       {619, 66},
       {kFitsLabel, kFitsLabel},
       10,
       true},
      {"LogMemo",
       AsWindow(&MainFrm::LogMemo),
       wxCLASSINFO(wxTextCtrl),
       wxT(""),
       wxT("LogMemo"),
       {567, 424},
       {165, 144},
       8,
       false},
      {"WxStaticText2",
       AsWindow(&MainFrm::WxStaticText2),
       wxCLASSINFO(wxStaticText),
       wxT("Log Information:"),
       wxT("WxStaticText2"),
       {568, 406},
       {kFitsLabel, kFitsLabel},
       8,
       false},
      {"NextButton",
       AsWindow(&MainFrm::NextButton),
       wxCLASSINFO(wxBitmapButton),
       nullptr,
       wxT("NextButton"),
       {687, 52},
       {45, 45},
       8,
       false},
      {"PrevButton",
       AsWindow(&MainFrm::PrevButton),
       wxCLASSINFO(wxBitmapButton),
       nullptr,
       wxT("PrevButton"),
       {566, 54},
       {45, 45},
       8,
       false},
      {"WxStaticBox1",
       AsWindow(&MainFrm::WxStaticBox1),
       wxCLASSINFO(wxStaticBox),
       wxT("Controls"),
       wxT("groupBox"),
       {567, 211},
       {163, 188},
       8,
       false},
      {"WxStaticText1",
       AsWindow(&MainFrm::WxStaticText1),
       wxCLASSINFO(wxStaticText),
       wxT("Zoom"),
       wxT("WxStaticText1"),
       {577, 245},
       {kFitsLabel, kFitsLabel},
       8,
       false},
      {"WxButton1",
       AsWindow(&MainFrm::WxButton1),
       wxCLASSINFO(wxButton),
       wxT("1.0x"),
       wxT("WxButton1"),
       {609, 237},
       {36, 22},
       8,
       false},
      {"WxButton2",
       AsWindow(&MainFrm::WxButton2),
       wxCLASSINFO(wxButton),
       wxT("1.5x"),
       wxT("WxButton2"),
       {646, 237},
       {36, 22},
       8,
       false},
      {"WxButton3",
       AsWindow(&MainFrm::WxButton3),
       wxCLASSINFO(wxButton),
       wxT("2.0x"),
       wxT("WxButton3"),
       {683, 237},
       {36, 22},
       8,
       false},
      {"FitButton",
       AsWindow(&MainFrm::FitButton),
       wxCLASSINFO(wxButton),
       wxT("Fit"),
       wxT("FitButton"),
       {683, 259},
       {36, 22},
       8,
       false},
      {"SaveButton",
       AsWindow(&MainFrm::SaveButton),
       wxCLASSINFO(wxButton),
       wxT("Save MSP"),
       wxT("SaveButton"),
       {566, 158},
       {165, 45},
       8,
       false},
      {"WxStaticText3",
       AsWindow(&MainFrm::WxStaticText3),
       wxCLASSINFO(wxStaticText),
       wxT("Contrast"),
       wxT("WxStaticText3"),
       {574, 266},
       {kFitsLabel, kFitsLabel},
       8,
       false},
      {"WxStaticText4",
       AsWindow(&MainFrm::WxStaticText4),
       wxCLASSINFO(wxStaticText),
       wxT("Brightness"),
       wxT("WxStaticText4"),
       {574, 320},
       {kFitsLabel, kFitsLabel},
       8,
       false},
      {"ContrastSpin",
       AsWindow(&MainFrm::ContrastSpin),
       wxCLASSINFO(wxSpinCtrl),
       nullptr,
       wxT("wxSpinCtrl"),
       {574, 281},
       {148, kNaturalHeight},
       8,
       false},
      {"BrightSpin",
       AsWindow(&MainFrm::BrightSpin),
       wxCLASSINFO(wxSpinCtrl),
       nullptr,
       wxT("wxSpinCtrl"),
       {574, 335},
       {148, kNaturalHeight},
       8,
       false},
      {"WxSpinCtrl1",
       AsWindow(&MainFrm::WxSpinCtrl1),
       wxCLASSINFO(wxSpinCtrl),
       nullptr,
       wxT("wxSpinCtrl"),
       {566, 119},
       {165, kNaturalHeight},
       8,
       false},
      {"WxStaticText5",
       AsWindow(&MainFrm::WxStaticText5),
       wxCLASSINFO(wxStaticText),
       wxT("Slice Number:"),
       wxT("WxStaticText5"),
       {567, 104},
       {kFitsLabel, kFitsLabel},
       8,
       false},
      {"PlaneCheckBox",
       AsWindow(&MainFrm::PlaneCheckBox),
       wxCLASSINFO(wxCheckBox),
       wxT("Fitted plane (P)"),
       wxT("PlaneCheckBox"),
       {577, 375},
       {kFitsLabel, kFitsLabel},
       8,
       false},
      {"WxScrolledWindow1",
       AsWindow(&MainFrm::WxScrolledWindow1),
       wxCLASSINFO(wxScrolledWindow),
       nullptr,
       wxT("panel"),
       {13, 13},
       {535, 525},
       kDefaultFont,
       false},
  };
  for (const ControlRow& row : rows) {
    SCOPED_TRACE(row.what);
    // Reads the control through the stored pointer-to-member; a null field fails that row before
    // anything dereferences it.
    wxWindow* w = frame->*row.member;
    ASSERT_NE(w, nullptr);
    // IsKindOf also accepts subclasses. On failure, the message prints the class actually created.
    EXPECT_TRUE(w->IsKindOf(row.cls)) << w->GetClassInfo()->GetClassName();
    // The control must be a direct child of the frame, which is what makes `pos` a client-area
    // position.
    EXPECT_EQ(w->GetParent(), frame);
    EXPECT_EQ(w->GetName(), row.name);
    // Bitmap buttons, spin controls and the scrolled window have nullptr here, so their labels go
    // unchecked.
    if (row.label) {
      EXPECT_EQ(w->GetLabel(), row.label);
    }
    EXPECT_EQ(w->GetPosition(), row.pos);
    wxSize expected_size = row.size;
    // For "Zoom" with {-1, -1}, the expected size becomes whatever GetBestSize() returns for that
    // label and font, so the test does not depend on the platform's text metrics.
    if (row.size.x == kFitsLabel) expected_size = w->GetBestSize();
    // For ContrastSpin, {148, -2} keeps 148 as the width and takes the height from GetBestSize().
    if (row.size.y == kNaturalHeight) {
      expected_size.y = w->GetBestSize().y;
      // Narrower than its best width, GTK has no room for a spin control's buttons.
      EXPECT_GE(row.size.x, w->GetBestSize().x);
    }
    EXPECT_EQ(w->GetSize(), expected_size);
    // SliceNumText expects Tahoma 10 bold. Every other row except the scrolled window expects
    // Tahoma 8, normal weight, upright and not underlined.
    if (row.font_points != kDefaultFont) {
      const wxFont font = w->GetFont();
      EXPECT_EQ(font.GetFaceName(), "Tahoma");
      EXPECT_EQ(font.GetPointSize(), row.font_points);
      EXPECT_EQ(font.GetWeight(), row.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
      EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
      EXPECT_FALSE(font.GetUnderlined());
    }
  }
}

// Controls taller than they were drawn for (GTK's spin controls) must not end up under their
// neighbours or below the window's edge.
TEST_F(MainFrmTest, ControlsNeitherOverlapNorLeaveTheWindow) {
  // Children report positions relative to the client area, so the client rectangle starts at (0,
  // 0).
  const wxRect client(wxPoint(0, 0), frame->GetClientSize());
  const wxRect box = frame->WxStaticBox1->GetRect();
  // Each of these must lie wholly inside the "Controls" box. Contains() fails even if only one
  // edge pokes out.
  const wxWindow* boxed[] = {frame->WxStaticText1, frame->WxButton1,     frame->WxButton2,
                             frame->WxButton3,     frame->FitButton,     frame->WxStaticText3,
                             frame->ContrastSpin,  frame->WxStaticText4, frame->BrightSpin,
                             frame->PlaneCheckBox};
  for (const wxWindow* w : boxed) {
    EXPECT_TRUE(box.Contains(w->GetRect())) << w->GetName() << " leaves the Controls box";
  }
  // Every other visible child is collected for the pairwise test.
  std::vector<const wxWindow*> controls;
  for (const wxWindow* w : frame->GetChildren()) {
    // Top-level children, hidden ones and the static box are left out. The box is left out because
    // it encloses its controls by design.
    if (w->IsTopLevel() || !w->IsShown() || w == frame->WxStaticBox1) continue;
    // The tool bar and status bar are skipped because they sit outside the area the creation table
    // lays out.
    if (w == frame->GetToolBar() || w == frame->GetStatusBar()) continue;
    controls.push_back(w);
  }
  // Each pair is tested once, since j starts after i; n controls give n(n-1)/2 checks.
  for (size_t i = 0; i < controls.size(); ++i) {
    const wxRect r = controls[i]->GetRect();
    EXPECT_TRUE(client.Contains(r)) << controls[i]->GetName() << " at " << r.x << "," << r.y << " "
                                    << r.width << "x" << r.height;
    for (size_t j = i + 1; j < controls.size(); ++j) {
      // Touching rectangles do not count. WxButton3's last row is 237 + 22 - 1 = 258 and FitButton
      // starts at 259, so the pair passes.
      EXPECT_FALSE(r.Intersects(controls[j]->GetRect()))
          << controls[i]->GetName() << " overlaps " << controls[j]->GetName();
    }
  }
}

TEST_F(MainFrmTest, SpinControlsHaveTheirRangesAndStartAtZero) {
  // Contrast and brightness run from -5 to 5, and the slice spin runs from 0 to 1000. All three
  // start at 0 and take arrow keys.
  const struct {
    const char* what;
    wxSpinCtrl* spin;
    int min, max;
  } rows[] = {
      {"ContrastSpin", frame->ContrastSpin, -5, 5},
      {"BrightSpin", frame->BrightSpin, -5, 5},
      {"WxSpinCtrl1", frame->WxSpinCtrl1, 0, 1000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.spin->GetMin(), row.min);
    EXPECT_EQ(row.spin->GetMax(), row.max);
    EXPECT_EQ(row.spin->GetValue(), 0);
    EXPECT_TRUE(row.spin->HasFlag(wxSP_ARROW_KEYS));
  }
}

// The log is a read-only multi-line text control that starts empty. The slice buttons carry 32x32
// bitmaps, and the picture background is black with both scroll bars.
TEST_F(MainFrmTest, OtherControlsHaveTheirStylesAndContents) {
  EXPECT_TRUE(frame->LogMemo->IsMultiLine());
  EXPECT_FALSE(frame->LogMemo->IsEditable());
  EXPECT_TRUE(frame->LogMemo->GetValue().empty());
  EXPECT_TRUE(frame->NextButton->GetBitmap().IsOk());
  EXPECT_EQ(frame->NextButton->GetBitmap().GetSize(), wxSize(32, 32));
  EXPECT_EQ(frame->PrevButton->GetBitmap().GetSize(), wxSize(32, 32));
  EXPECT_EQ(frame->WxScrolledWindow1->GetBackgroundColour(), *wxBLACK);
  EXPECT_TRUE(frame->WxScrolledWindow1->HasFlag(wxHSCROLL));
  EXPECT_TRUE(frame->WxScrolledWindow1->HasFlag(wxVSCROLL));
  // With nothing loaded, the picture control does not exist yet. The marking tests read its screen
  // rectangle only after opening a volume.
  EXPECT_EQ(frame->WxStaticBitmap1, nullptr);
}

// It opens at its smallest size, centred (nothing remembered yet), and may be resized and maximised.
TEST_F(MainFrmTest, FrameOpensAtItsSmallestSizeCentredAndTitled) {
  EXPECT_EQ(frame->GetName(), "frame");
  EXPECT_EQ(frame->GetTitle(), "Dorvane");
  // 749x668 is both the opening size and, below, the minimum size, so the window opens as small as
  // it may get.
  EXPECT_EQ(frame->GetSize(), wxSize(749, 668));
  // Centring is computed on display 0. On a 1920x1080 screen at the origin, x = (1920 - 749) / 2 =
  // 585 after integer division, and y = (1080 - 668) / 2 = 206.
  const wxRect screen = wxDisplay(0u).GetGeometry();
  EXPECT_EQ(frame->GetPosition(),
            wxPoint(screen.x + (screen.width - 749) / 2, screen.y + (screen.height - 668) / 2));
  EXPECT_TRUE(frame->HasFlag(wxCAPTION));
  EXPECT_TRUE(frame->HasFlag(wxSYSTEM_MENU));
  EXPECT_TRUE(frame->HasFlag(wxMINIMIZE_BOX));
  EXPECT_TRUE(frame->HasFlag(wxCLOSE_BOX));
  EXPECT_TRUE(frame->HasFlag(wxRESIZE_BORDER));
  EXPECT_TRUE(frame->HasFlag(wxMAXIMIZE_BOX));
  EXPECT_EQ(frame->GetMinSize(), wxSize(749, 668));
  EXPECT_TRUE(frame->IsShown());
  EXPECT_TRUE(frame->GetIcon().IsOk());
  EXPECT_EQ(frame->GetIcon().GetWidth(), 32);
  // SetUp made the frame the application's top window; this confirms that the call took.
  EXPECT_EQ(wxTheApp->GetTopWindow(), frame);
}

TEST_F(MainFrmTest, MarkingStateStartsWithNothingLoaded) {
  // Before any volume: `loaded` is 0, the zoom is 2.0 (the "2.0x" button), and no volume path is
  // set.
  EXPECT_EQ(frame->loaded, 0);
  EXPECT_EQ(frame->zoom, 2.0);
  EXPECT_TRUE(frame->volume_path.empty());
}

TEST_F(MainFrmTest, StatusBarHasOneFullWidthFieldSayingWelcome) {
  wxStatusBar* bar = frame->WxStatusBar1;
  EXPECT_EQ(frame->GetStatusBar(), bar);
  EXPECT_EQ(bar->GetName(), "statusBar");
  EXPECT_TRUE(bar->HasFlag(wxST_SIZEGRIP));
  ASSERT_EQ(bar->GetFieldsCount(), 1);
  // A status width of -1 makes the single field stretch over the whole bar.
  EXPECT_EQ(bar->GetStatusWidth(0), -1);
  EXPECT_EQ(bar->GetStatusText(0), "Welcome");
}

TEST_F(MainFrmTest, ToolBarHasTheLoadSaveAndProposalTools) {
  wxToolBar* bar = frame->WxToolBar1;
  EXPECT_EQ(frame->GetToolBar(), bar);
  EXPECT_EQ(bar->GetName(), "toolbar");
  EXPECT_TRUE(bar->HasFlag(wxTB_HORIZONTAL));
  EXPECT_EQ(bar->GetToolBitmapSize(), wxSize(32, 32));
  EXPECT_EQ(bar->GetFont().GetFaceName(), "Tahoma");
  EXPECT_EQ(bar->GetFont().GetPointSize(), 8);
  // Exactly three tools, checked by position so their order matters as well as their ids.
  ASSERT_EQ(bar->GetToolsCount(), 3u);
  const struct {
    int id;
    const wxChar* help;
  } tools[] = {{MainFrm::ID_WXTOOLBUTTON1, wxT("Load Volume")},
               {MainFrm::ID_WXTOOLBUTTON2, wxT("Save MSP")},
               {MainFrm::ID_PROPOSETOOL, wxT("Propose Midline (G)")}};
  for (size_t i = 0; i < 3; ++i) {
    const wxToolBarToolBase* tool = bar->GetToolByPos(i);
    SCOPED_TRACE(tools[i].help);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetId(), tools[i].id);
    EXPECT_EQ(tool->GetKind(), wxITEM_NORMAL);
    // The tools show icons only. The same text serves as tooltip and long help, and there is no
    // separate disabled bitmap.
    EXPECT_TRUE(tool->GetLabel().empty());
    EXPECT_EQ(tool->GetShortHelp(), tools[i].help);
    EXPECT_EQ(tool->GetLongHelp(), tools[i].help);
    EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(32, 32));
    EXPECT_FALSE(tool->GetDisabledBitmap().IsOk());
    EXPECT_EQ(tool->GetClientData(), nullptr);
  }
}

// File and Help hold their items without accelerators; Edit, between them, shows the undo keys.
TEST_F(MainFrmTest, MenusHoldTheirItemsInOrder) {
  wxMenuBar* bar = frame->WxMenuBar1;
  EXPECT_EQ(frame->GetMenuBar(), bar);
  // Three menus in order: File, Edit, Help.
  ASSERT_EQ(bar->GetMenuCount(), 3u);
  EXPECT_EQ(bar->GetMenuLabel(0), "&File");
  EXPECT_EQ(bar->GetMenuLabel(1), "&Edit");
  EXPECT_EQ(bar->GetMenuLabel(2), "&Help");
  // nullptr stands for a separator.
  const std::vector<const wxChar*> menus[] = {
      {wxT("&Load Volume..."), wxT("Open DICOM &Folder..."), wxT("Open &Study..."),
       wxT("&Save MSP"), wxT("Export Aligned Volume..."), nullptr, wxT("E&xit")},
      {wxT("&Undo\tCtrl+Z"), wxT("&Redo\tCtrl+Y")},
      {wxT("&Help"), wxT("About Dorvane")},
  };
  for (size_t m = 0; m < 3; ++m) {
    const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
    ASSERT_EQ(items.size(), menus[m].size());
    // `i` is increased as the label is read, so the trace shows item numbers starting at 1.
    size_t i = 0;
    for (const wxMenuItem* item : items) {
      const wxChar* label = menus[m][i++];
      SCOPED_TRACE(testing::Message() << "menu " << m << " item " << i);
      // A null entry in the table means the item must be a separator; nothing else is checked for
      // it.
      if (label == nullptr) {
        EXPECT_TRUE(item->IsSeparator());
        continue;
      }
      EXPECT_EQ(item->GetItemLabel(), label);
      EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
      EXPECT_TRUE(item->GetHelp().empty());
      // Only the Edit menu (m == 1) has accelerators, both with Ctrl. Both items are disabled
      // while nothing is loaded.
      if (m == 1) {
        // GetAccel() returns a newly allocated entry that the caller must delete, hence the
        // unique_ptr.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        ASSERT_NE(accel, nullptr);
        EXPECT_EQ(accel->GetFlags(), wxACCEL_CTRL);
        EXPECT_FALSE(item->IsEnabled()) << "nothing loaded, nothing to undo or redo";
      } else {
        // A null pointer compared directly, so nothing is allocated to free.
        EXPECT_EQ(item->GetAccel(), nullptr);
      }
    }
  }
}

TEST_F(MainFrmTest, FileDialogIsCreatedOnceWithItsFilters) {
  wxFileDialog* dlg = frame->WxOpenFileDialog1;
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->GetName(), "filedlg");
  EXPECT_EQ(dlg->GetMessage(), "Choose a file");
  // The wildcard is a list of "description|pattern" pairs. There are seven pairs, from all MRI
  // formats down to every file, and the first is selected by default.
  EXPECT_EQ(
      dlg->GetWildcard(),
      "MRI files (*.nii;*.nii.gz;*.hdr;*.hdr.gz;*.scn;*.dcm)|*.nii;*.nii.gz;*.hdr;*.hdr.gz;*.scn;"
      "*.dcm|NIfTI files (*.nii;*.nii.gz;*.hdr;*.hdr.gz)|*.nii;*.nii.gz;*.hdr;*.hdr.gz|"
      "DICOM files (*.dcm)|*.dcm|"
      "Analyze and SCN files (*.hdr;*.scn)|*.hdr;*.scn|Analyze files (*.hdr)|*.hdr|Scene files "
      "(*.scn)|*.scn|All Files(*.*)| *.*");
  EXPECT_TRUE(dlg->HasFlag(wxFD_OPEN));
  // The dialog is built once with the frame and stays hidden with no file chosen until a load
  // command shows it.
  EXPECT_TRUE(dlg->GetFilename().empty());
  EXPECT_FALSE(dlg->IsShown());
}
