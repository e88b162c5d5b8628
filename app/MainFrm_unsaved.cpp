// Ways out that would throw the marks away (an open, closing the window, "E&xit") ask first
// while marks are unsaved.
#include <wx/msgdlg.h>

#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "app/MessageBox.h"
#include "marking/points/point_file.h"

bool MainFrm::HasUnsavedMarks() const {
  // Marks of a volume held by another window cannot be saved, so there is nothing to lose.
  return !read_only && saved_marks.Unsaved(loaded != 0, lines, number_of_slices);
}

void MainFrm::MarksPlaced() {
  saved_marks.Remember(lines, number_of_slices);
  // What stands at the point file's name now is what the first save may replace.
  point_file_seen = IdentifyFile(MarksFile());
}

bool MainFrm::MayDiscardMarks(const wxString& before) {
  if (!HasUnsavedMarks()) return true;
  wxMessageDialog question(this,
                           WrapForBox(wxT("The marks of ") + volume_path +
                                      wxT(" have not been saved.\nSave them ") + before + wxT("?")),
                           wxT("Unsaved Marks"),
                           wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_QUESTION);
  question.SetYesNoCancelLabels(wxT("&Save"), wxT("&Discard"), wxT("&Cancel"));
  // Escape and the box's close button answer Cancel.
  const int answer = question.ShowModal();
  SetFocus();
  switch (answer) {
    case wxID_YES:
      return WriteMarks();  // a failed save keeps the window and the marks
    case wxID_NO:
      ForgetKeptMarks();
      return true;
    default:
      return false;
  }
}
