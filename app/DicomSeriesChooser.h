#pragma once
// The choice among the image series of a folder: one line each with its description, number,
// modality, size and slice count, in the listing's order.
#include <wx/choicdlg.h>

#include <vector>

#include "import/dicom_series.h"

class DicomSeriesChooser : public wxSingleChoiceDialog {
 public:
  DicomSeriesChooser(wxWindow* parent, const std::vector<DicomSeriesEntry>& series);

  // The line that stands for `series`.
  static wxString Line(const DicomSeriesEntry& series);
};
