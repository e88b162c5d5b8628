#pragma once
// The question asked when the header does not give the orientation: which anatomical plane the
// volume's slices were taken in.
#include <wx/choicdlg.h>

#include "marking/volume/slice_axes.h"

class OrientationDialog : public wxSingleChoiceDialog {
 public:
  // Offers the orientations in their order, `selected` preselected.
  OrientationDialog(wxWindow* parent, Orientation selected);

  // The orientation chosen.
  Orientation GetOrientation() const { return static_cast<Orientation>(GetSelection()); }

  // The text of the choice of `orientation`.
  static wxString Label(Orientation orientation);
};
