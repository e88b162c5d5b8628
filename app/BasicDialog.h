#pragma once
// The modal dialog in which the user picks the first and last row of the volume to be marked on a
// preview slice, and how many slices to mark. It reads the global `scn` and leaves its choice in
// `minslice`, `maxslice` and `number_of_slices`. Its modal run returns 0 only when the user
// confirms the last row with Enter.
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "imagecore/scene.h"

class BasicDialog : public wxDialog {
 public:
  BasicDialog(wxWindow* parent, wxWindowID id = -1, const wxString& title = wxT("Choose range"),
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxDEFAULT_DIALOG_STYLE);
  ~BasicDialog() override;

  // Rebuilds the preview with the marker rows and hands it to RangeBitmap.
  void Draw();
  // Up/Down move the current marker by two rows, Enter confirms; every key is consumed.
  void OnChar(wxKeyEvent& event);

  wxScrolledWindow* RangeView;
  wxStaticBitmap* RangeBitmap;
  int stage;           // 1: choosing the first row, 2: choosing the last row
  Image* slice_image;  // the stretched preview slice, owned
  wxStaticText* PromptText;
  wxStaticText* SlicesLabel;
  wxSpinCtrl* SlicesSpin;
  wxPanel* RangePanel;

 private:
  wxDECLARE_EVENT_TABLE();
};
