#include "app/BasicDialog.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <algorithm>

#include "app/ControlFont.h"
#include "app/MarkingGlobals.h"
#include "imagecore/intensity.h"
#include "marking/lines/slice_placement.h"

namespace {

enum {
  ID_RANGE_PANEL = 1002,
  ID_SLICES_SPIN = 1003,
  ID_SLICES_LABEL = 1004,
  ID_PROMPT_TEXT = 1005,
};

const wxChar kFirstPrompt[] = wxT("Choose first (top) slice using the arrow keys and press Enter");
const wxChar kLastPrompt[] = wxT("Choose LAST (bottom) slice using the arrow keys and press Enter");

constexpr int kPromptMargin = 18;  // left of the prompt, and kept free right of it
constexpr int kDialogWidth = 475;  // at least; wider when a prompt needs it

}  // namespace

// Both rows go to OnChar: the hook reaches the dialog before whichever control has the focus, so
// Up, Down and Enter act exactly once and Escape or Tab go nowhere.
// clang-format off
wxBEGIN_EVENT_TABLE(BasicDialog, wxDialog)
  EVT_CHAR(BasicDialog::OnChar)
  EVT_CHAR_HOOK(BasicDialog::OnChar)
wxEND_EVENT_TABLE();  // the semicolon ends the table for the formatter
// clang-format on

BasicDialog::BasicDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, wxT("dialog")),
      RangeView(nullptr),
      RangeBitmap(nullptr),
      stage(1),
      slice_image(nullptr),
      PromptText(nullptr),
      SlicesLabel(nullptr),
      SlicesSpin(nullptr),
      RangePanel(nullptr) {
  const wxFont normal8 = ControlFont(8, wxFONTWEIGHT_NORMAL);

  RangePanel = new wxPanel(this, ID_RANGE_PANEL, wxPoint(0, 0), wxDefaultSize,
                           wxTAB_TRAVERSAL | wxNO_BORDER, wxT("panel"));
  RangePanel->SetFont(normal8);
  SlicesLabel = new wxStaticText(RangePanel, ID_SLICES_LABEL, wxT("Number of Slices:"),
                                 wxPoint(142, 345), wxDefaultSize, 0, wxT("WxStaticText1"));
  SlicesLabel->SetFont(normal8);
  const wxFont prompt_font = ControlFont(10, wxFONTWEIGHT_BOLD);
  PromptText = new wxStaticText(RangePanel, ID_PROMPT_TEXT, kFirstPrompt,
                                wxPoint(kPromptMargin, 12), wxDefaultSize, 0, wxT("WxStaticText2"));
  PromptText->SetFont(prompt_font);
  // GTK gives the prompt its own font only once the dialog is shown, and the prompt was sized for
  // the default one: it is sized again then (the second prompt is sized as it is set). The dialog
  // is made wide enough for the longer prompt, which would otherwise lose its last words.
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    if (event.IsShown()) {
      PromptText->InvalidateBestSize();
      PromptText->SetSize(PromptText->GetBestSize());
    }
    event.Skip();
  });
  int first_width = 0;
  int last_width = 0;
  PromptText->GetTextExtent(kFirstPrompt, &first_width, nullptr, nullptr, nullptr, &prompt_font);
  PromptText->GetTextExtent(kLastPrompt, &last_width, nullptr, nullptr, nullptr, &prompt_font);
  const int dialog_width =
      std::max(kDialogWidth, kPromptMargin + std::max(first_width, last_width) + kPromptMargin);
  // Its own size: GTK needs that much room for the text and the - and + buttons beside it.
  SlicesSpin =
      new wxSpinCtrl(RangePanel, ID_SLICES_SPIN, wxString::Format(wxT("%d"), kDefaultMarkedSlices),
                     wxPoint(242, 334), wxDefaultSize, wxSP_ARROW_KEYS, kFewestMarkedSlices,
                     kMaxMarkedSlices, kDefaultMarkedSlices, wxT("wxSpinCtrl"));
  SlicesSpin->SetFont(normal8);

  SetTitle(wxT("Step 3: Select range to be marked"));
  SetSize(8, 8, dialog_width, 417);
  Center();

  stage = 1;

  Image* slice = MarkedRangePreview(scn);
  const int m = MaximumValue(slice);
  slice_image = LinearStretch(slice, 0, static_cast<int>(0.9 * m), 0, 255);
  DestroyImage(slice);

  const MarkedRange defaults = DefaultMarkedRange(slice_image->nrows);
  minslice = defaults.first_row;
  maxslice = defaults.last_row;

  RangeView = new wxScrolledWindow(RangePanel, wxID_ANY, wxPoint(20, 40), wxSize(260, 260),
                                   wxHSCROLL | wxVSCROLL, wxT("panel"));
  RangeView->SetBackgroundColour(*wxBLACK);
  RangeBitmap =
      new wxStaticBitmap(RangeView, wxID_ANY, wxNullBitmap, wxPoint(0, 0),
                         wxSize(slice_image->ncols, slice_image->nrows), 0, wxT("staticBitmap"));
  // Left enabled: GTK draws a disabled picture dimmed. It takes no keyboard focus either way.
  RangeBitmap->SetBackgroundColour(*wxBLACK);
  RangeBitmap->SetFont(normal8);

  Draw();
}

BasicDialog::~BasicDialog() {
  DestroyImage(slice_image);
}

void BasicDialog::Draw() {
  const int w = slice_image->ncols;
  const int h = slice_image->nrows;
  wxImage picture(w, h, false);
  unsigned char* rgb = picture.GetData();
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const unsigned char g = static_cast<unsigned char>(Pixel(slice_image, c, r) & 0xFF);
      unsigned char* p = rgb + 3 * (static_cast<size_t>(r) * w + c);
      p[0] = p[1] = p[2] = g;
    }
  }
  const auto paint_row = [&](int row, unsigned char red, unsigned char green) {
    if (row < 0 || row >= h) return;
    for (int c = 0; c < w; ++c) {
      unsigned char* p = rgb + 3 * (static_cast<size_t>(row) * w + c);
      p[0] = red;
      p[1] = green;
      p[2] = 0;
    }
  };
  paint_row(minslice, 255, 255);
  if (stage == 2) paint_row(maxslice, 255, 0);

  RangeBitmap->SetBitmap(wxBitmap(picture, -1));
  SetFocus();
}

void BasicDialog::OnChar(wxKeyEvent& event) {
  const int nrows = slice_image->nrows;
  int& row = (stage == 1) ? minslice : maxslice;
  switch (event.GetKeyCode()) {
    case WXK_UP:
      if (row > 1) row -= 2;
      break;
    case WXK_DOWN:
      if (row < nrows - 2) row += 2;
      break;
    case WXK_RETURN:
      if (stage == 1) {
        stage = 2;
        PromptText->SetLabel(kLastPrompt);
      } else {
        number_of_slices = SlicesSpin->GetValue();
        EndModal(0);
      }
      break;
    default:
      break;
  }
  Draw();
}
