#pragma once
// The question asked when the header does not give the orientation: which anatomical plane the
// volume's slices were taken in.
#include <wx/choicdlg.h>

#include "app/marking/slice_axes.h"

class OrientationDialog : public wxSingleChoiceDialog {
 public:
  // Choices in this order; `selected` is preselected.
  enum Choice { kSagittal = 0, kAxial = 1, kCoronal = 2 };
  static constexpr int kChoiceCount = 3;

  OrientationDialog(wxWindow* parent, int selected);

  // The mapping through which a volume is marked when `choice` is the answer, and its text.
  static SliceAxes MarkingAxes(int choice);
  static wxString Label(int choice);
};
