#pragma once
// The question asked when the header does not give the orientation: which anatomical plane the
// volume's slices were taken in.
#include <wx/choicdlg.h>

class OrientationDialog : public wxSingleChoiceDialog {
 public:
  // Choices in this order; `selected` is preselected.
  enum Choice { kSagittal = 0, kAxial = 1, kCoronal = 2 };
  static constexpr int kChoiceCount = 3;

  OrientationDialog(wxWindow* parent, int selected);

  // The text of `choice`.
  static wxString Label(int choice);
};
