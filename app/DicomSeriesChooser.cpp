/*
 * Builds the dialog for choosing one DICOM series of a folder: Lines turns each entry into a text
 * line through Line, and the constructor preselects the first line.
 */
#include "app/DicomSeriesChooser.h"

namespace {

// The lines keep the vector's order, so the index the dialog returns is the entry's index in
// `series`.
wxArrayString Lines(const std::vector<DicomSeriesEntry>& series) {
  wxArrayString lines;
  for (const DicomSeriesEntry& s : series) lines.Add(DicomSeriesChooser::Line(s));
  return lines;
}

}  // namespace

DicomSeriesChooser::DicomSeriesChooser(wxWindow* parent,
                                       const std::vector<DicomSeriesEntry>& series)
    : wxSingleChoiceDialog(parent, wxT("This folder holds several image series. Open which one?"),
                           wxT("Choose a DICOM Series"), Lines(series)) {
  SetSelection(0);
}

wxString DicomSeriesChooser::Line(const DicomSeriesEntry& series) {
  const wxString description = series.description.empty()
                                   ? wxString(wxT("(no description)"))
                                   : wxString::FromUTF8(series.description);
  const wxString number =
      series.number.empty() ? wxString(wxT("?")) : wxString::FromUTF8(series.number);
  // Empty fields read "(no description)" or "?", as in "T1 - series ?, MR, 256 x 256, 176 slices".
  return wxString::Format(wxT("%s - series %s, %s, %d x %d, %d slices"), description, number,
                          wxString::FromUTF8(series.modality.empty() ? "?" : series.modality),
                          series.columns, series.rows, series.slice_count);
}
