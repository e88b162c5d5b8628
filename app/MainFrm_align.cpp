// "Export Aligned Volume...": the tilt correction of the saved marks written as the command writes
// it (an ITK transform, a FLIRT matrix and the aligned volume), beside the volume or where the
// user chooses.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <string>

#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "app/MessageBox.h"
#include "marking/align/alignment_export.h"
#include "marking/files/safe_file_write.h"
#include "marking/points/fixed_format.h"
#include "marking/points/point_file.h"

namespace {

// The caption of every dialog in the export except the error box, which names its own.
const wxChar kTitle[] = wxT("Export Aligned Volume");

}  // namespace

void MainFrm::ExportAlignedClick(wxCommandEvent& WXUNUSED(event)) {
  ExportAlignedVolume();
  SetFocus();
}

// Returns false, leaving prefix untouched, when the user cancels either dialog or picks no file.
// "Beside" keeps the prefix derived from the volume. "Elsewhere" opens a save dialog in that
// prefix's folder, proposes the prefix's own name plus _aligned.nii.gz, and turns the chosen path
// back into a prefix.
bool MainFrm::AskAlignmentPrefix(std::string* prefix) {
  const std::string beside = AlignmentPrefixBeside(volume_reference);
  const wxFileName name(wxString::FromUTF8(beside));
  wxMessageDialog where(
      this,
      WrapForBox(wxT("Write ") + name.GetFullName() + wxT("_xfm.txt, _xfm.mat and _aligned.nii.gz ")
                 wxT("beside the volume, or choose where?")),
      kTitle, wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_QUESTION);
  where.SetYesNoCancelLabels(wxT("&Beside the Volume"), wxT("&Elsewhere..."), wxT("&Cancel"));
  // Yes is "Beside the Volume" and No is "Elsewhere...". Any other answer, such as Cancel or
  // closing the box, abandons the export.
  const int answer = where.ShowModal();
  if (answer == wxID_YES) {
    *prefix = beside;
    return true;
  }
  if (answer != wxID_NO) return false;
  wxFileDialog chooser(this, kTitle, name.GetPath(), name.GetFullName() + wxT("_aligned.nii.gz"),
                       wxT("Gzipped NIfTI (*.nii.gz)|*.nii.gz"), wxFD_SAVE);
  if (chooser.ShowModal() != wxID_OK || chooser.GetPath().empty()) return false;
  *prefix = AlignmentPrefixOfChosenFile(chooser.GetPath().utf8_string());
  return true;
}

// The steps run in a fixed order, and each may end the export: a loaded volume, marks saved to the
// point file, a chosen prefix, consent to replace, the grid read, the plane fitted, then the
// write. It returns true only after the files are written and reported.
bool MainFrm::ExportAlignedVolume() {
  if (!loaded) {
    ShowMessageBox(wxT("Open a volume and save its marks first."), kTitle,
                   wxOK | wxICON_INFORMATION, this);
    return false;
  }
  // The files are made from the saved marks, so what is exported is what the point file holds.
  if (HasUnsavedMarks() || !IdentifyFile(MarksFile()).exists) {
    wxMessageDialog question(
        this,
        WrapForBox(wxT("The aligned volume is made from the saved marks, and those shown here "
                       "are not saved.\nSave them first?")),
        kTitle, wxOK | wxCANCEL | wxOK_DEFAULT | wxICON_QUESTION);
    question.SetOKCancelLabels(wxT("&Save"), wxT("&Cancel"));
    if (question.ShowModal() != wxID_OK || !WriteMarks()) return false;
  }
  std::string prefix;
  if (!AskAlignmentPrefix(&prefix)) return false;
  const AlignmentOutputs outputs = AlignmentOutputsOf(prefix);
  // Asked once here, before any work, and handed to the write, which may then overwrite those
  // files.
  const bool replace = AnyAlignmentOutputExists(outputs);
  if (replace) {
    wxMessageDialog question(
        this, WrapForBox(wxString::FromUTF8(prefix) + wxT("_* exist already. Replace them?")),
        kTitle, wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING);
    question.SetOKCancelLabels(wxT("&Replace"), wxT("&Cancel"));
    if (question.ShowModal() != wxID_OK) return false;
  }

  VolumeGeometry grid;
  const ReadStatus read = ReadVolumeGeometry(volume_reference.path, &grid);
  PlaneAlignment alignment;
  // problem carries the first error text, and empty means no error so far. A failed geometry read
  // passes on its own message; otherwise it holds what AlignPlane returns while it fills
  // alignment.
  std::string problem = read.ok() ? AlignPlane(MarkedVoxels(lines, number_of_slices, scn->axes,
                                                            scn->stored),
                                               grid, &alignment)
                                  : read.message;
  if (problem.empty()) {
    wxBusyCursor busy;
    const AlignedWrite result = WriteAlignmentOutputs(
        volume_reference, grid, alignment, AlignedForm::kResampled, outputs, replace, &problem);
    // kWritten clears any text the write left. kKept appends a note that an output turned up after
    // the question and was left alone.
    if (result == AlignedWrite::kWritten) problem.clear();
    if (result == AlignedWrite::kKept) problem += " appeared meanwhile; not replaced";
  }
  if (!problem.empty()) {
    ShowMessageBox(WrapForBox(wxString::FromUTF8(problem)), wxT("Export Aligned Volume Error"),
                   wxOK | wxICON_ERROR, this);
    return false;
  }
  // Only the shift along the left-right axis is logged, with tilt and shift rounded to two
  // decimals.
  LogMemo->AppendText(wxString::FromUTF8(
      "Aligned: tilt " + FixedForDisplay(alignment.tilt_degrees, 2) + " degrees, shift " +
      FixedForDisplay(alignment.shift_mm[alignment.left_right_axis], 2) + " mm; " +
      outputs.aligned + "\n"));
  ShowMessageBox(WrapForBox(wxT("Wrote ") + wxString::FromUTF8(outputs.transform_itk) + wxT(", ") +
                            wxString::FromUTF8(outputs.transform_flirt) + wxT(" and ") +
                            wxString::FromUTF8(outputs.aligned)),
                 kTitle, wxOK | wxICON_INFORMATION, this);
  return true;
}
