// Orientation letters around the slice on screen. Every volume whose header gives its orientation
// is shown as axial sections with the patient's left at column 0 and the front at row 0, so the
// letters are always L (left edge), R (right), A (top) and P (bottom); they sit in the black
// margin just outside the picture, kept inside the view when the picture leaves no margin.
#include <algorithm>

#include "app/ControlFont.h"
#include "app/MainFrm.h"

namespace {

enum Edge { kLeft, kRight, kTop, kBottom };
const wxChar* const kLetters[] = {wxT("L"), wxT("R"), wxT("A"), wxT("P")};

}  // namespace

void MainFrm::PlaceOrientationLetters(int x, int y, int w, int h) {
  const bool shown = loaded && header_orientation;
  if (!shown) {
    for (wxStaticText* letter : orientation_letters)
      if (letter != nullptr) letter->Hide();
    return;
  }
  const wxSize view = WxScrolledWindow1->GetClientSize();
  for (int edge = kLeft; edge <= kBottom; ++edge) {
    wxStaticText*& letter = orientation_letters[edge];
    if (letter == nullptr) {
      letter = new wxStaticText(WxScrolledWindow1, wxID_ANY, kLetters[edge]);
      letter->SetFont(ControlFont(8));
      letter->SetForegroundColour(*wxWHITE);
      letter->SetBackgroundColour(*wxBLACK);
      letter->SetSize(letter->GetBestSize());
    }
    const wxSize size = letter->GetSize();
    const int gap = 3;
    wxPoint at;
    switch (edge) {
      case kLeft:
        at = wxPoint(x - size.x - gap, y + (h - size.y) / 2);
        break;
      case kRight:
        at = wxPoint(x + w + gap, y + (h - size.y) / 2);
        break;
      case kTop:
        at = wxPoint(x + (w - size.x) / 2, y - size.y - gap);
        break;
      default:
        at = wxPoint(x + (w - size.x) / 2, y + h + gap);
        break;
    }
    at.x = std::clamp(at.x, 0, std::max(0, view.x - size.x));
    at.y = std::clamp(at.y, 0, std::max(0, view.y - size.y));
    letter->Move(at);
    letter->Show();
    letter->Raise();
  }
}
