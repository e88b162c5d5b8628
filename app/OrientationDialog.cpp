#include "app/OrientationDialog.h"

#include <wx/listbox.h>
#include <wx/sizer.h>

namespace {

// In the order of Orientation.
const wxString kChoices[] = {wxT("Sagittal"), wxT("Axial"), wxT("Coronal")};
constexpr int kChoiceCount = 3;

// Space GTK puts around the text of each list row, beyond the font's own height (measured with
// the default theme at 6 pixels, with some to spare), and the list's frame.
constexpr int kRowPadding = 8;
constexpr int kListFrame = 4;

}  // namespace

OrientationDialog::OrientationDialog(wxWindow* parent, Orientation selected)
    : wxSingleChoiceDialog(parent, wxT("Testing"), wxT("Step"), kChoiceCount, kChoices) {
  // The list is sized for rows of the font's height alone, so under GTK the last choice lay
  // below its edge, behind a scroll bar too short to draw. Every choice is shown at once.
  wxListBoxBase* list = m_listbox;
  const int rows_height = kChoiceCount * (list->GetCharHeight() + kRowPadding) + kListFrame;
  list->SetMinSize(wxSize(list->GetBestSize().x, rows_height));
  GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
  SetSelection(static_cast<int>(selected));
}

wxString OrientationDialog::Label(Orientation orientation) {
  return kChoices[static_cast<int>(orientation)];
}
