// A study: many volumes marked one after another by one rater, whose marks go to the rater's own
// derivatives folder instead of beside the volumes.
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "app/MessageBox.h"
#include "app/StudyRaters.h"
#include "app/StudyWindow.h"
#include "marking/study/rater_id.h"

namespace {

// The caption shared by the study's message boxes.
const wxChar kStudyCaption[] = wxT("Study");

// Conversion from a UTF-8 std::string, which is what the marking core uses, into wxString for
// display.
wxString Utf8(const std::string& s) {
  return wxString::FromUTF8(s);
}

// The reverse conversion, from wxString into UTF-8 for the marking core; the two overloads differ
// only by argument type.
std::string Utf8(const wxString& s) {
  return std::string(s.utf8_str());
}

// `folder` as an absolute path without a trailing separator.
wxString AbsoluteFolder(const wxString& folder) {
  // DirName treats the whole string as a folder, so GetPath returns it without the name part or a
  // trailing separator; an empty result becomes "/".
  wxFileName name = wxFileName::DirName(folder);
  name.MakeAbsolute();
  name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
  wxString path = name.GetPath();
  return path.empty() ? wxString(wxT("/")) : path;
}

}  // namespace

void MainFrm::OpenStudyClick(wxCommandEvent& WXUNUSED(event)) {
  wxDirDialog chooser(this, wxT("Choose the study's folder"), wxEmptyString,
                      wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  const int answer = chooser.ShowModal();
  SetFocus();
  if (answer != wxID_OK || chooser.GetPath().empty()) return;
  OpenStudy(chooser.GetPath(), wxEmptyString, wxEmptyString);
}

// A given id wins over the one remembered for this root. A bad id is explained and then asked for
// again. The loop ends only on a valid id or on cancel, and cancel returns an empty string, which
// the caller takes as giving up.
wxString MainFrm::AskRater(const wxString& root, const wxString& given) {
  wxString rater = given.empty() ? RememberedRater(root) : given;
  if (!rater.empty()) {
    const std::string problem = RaterIdProblem(Utf8(rater));
    if (problem.empty()) return rater;
    ShowMessageBox(Utf8(problem), wxT("Rater"), wxOK | wxICON_EXCLAMATION, this);
  }
  while (true) {
    wxTextEntryDialog ask(this,
                          wxT("Your rater id for this study (letters, digits and '-'):\n") + root,
                          wxT("Rater"), rater);
    const int answer = ask.ShowModal();
    SetFocus();
    if (answer != wxID_OK) return wxEmptyString;
    // Surrounding spaces are stripped before the id is checked, so " ab-1 " is accepted as "ab-1".
    rater = ask.GetValue().Strip(wxString::both);
    const std::string problem = RaterIdProblem(Utf8(rater));
    if (problem.empty()) return rater;
    ShowMessageBox(Utf8(problem), wxT("Rater"), wxOK | wxICON_EXCLAMATION, this);
  }
}

// Each chosen folder becomes the place's out_dir and the loop checks it again. The function
// returns true only for a folder that has no problem, and false when the user cancels either box.
bool MainFrm::ChooseWritableRaterFolder(StudyPlace* place) {
  while (true) {
    const std::string problem = RaterFolderProblem(RaterFolder(*place));
    if (problem.empty()) return true;
    wxMessageDialog question(
        this,
        WrapForBox(Utf8(problem) +
                   wxT("\n\nThe study cannot be marked there. Choose another folder for the "
                       "marks (or start Dorvane with --out FOLDER)?")),
        wxT("Marks Cannot Be Saved"), wxYES_NO | wxNO_DEFAULT | wxICON_ERROR);
    question.SetYesNoLabels(wxT("&Choose Folder..."), wxT("&Cancel"));
    const bool choose = question.ShowModal() == wxID_YES;
    SetFocus();
    if (!choose) return false;
    wxDirDialog chooser(this, wxT("Choose a folder for the marks"));
    const int answer = chooser.ShowModal();
    SetFocus();
    if (answer != wxID_OK || chooser.GetPath().empty()) return false;
    place->out_dir = Utf8(AbsoluteFolder(chooser.GetPath()));
  }
}

// The new session is built and checked on its own, and only after every check passes is the
// current study ended and the volume released. A failed open therefore leaves what was open
// untouched.
bool MainFrm::OpenStudy(const wxString& folder, const wxString& rater, const wxString& out_dir) {
  if (!MayDiscardMarks(wxT("before opening the study"))) return false;
  const wxString root = AbsoluteFolder(folder);
  if (!wxDirExists(root)) {
    ShowMessageBox(WrapForBox(wxT("Cannot open the study ") + root + wxT(": it is not a folder.")),
                   kStudyCaption, wxOK | wxICON_EXCLAMATION, this);
    return false;
  }
  auto session = std::make_unique<StudySession>();
  session->place.root = Utf8(root);
  session->place.rater = Utf8(AskRater(root, rater));
  if (session->place.rater.empty()) return false;
  if (!out_dir.empty()) session->place.out_dir = Utf8(AbsoluteFolder(out_dir));
  // Before any marking starts, not at the first save.
  if (!ChooseWritableRaterFolder(&session->place)) return false;
  // The rater is remembered only once the marks folder is usable, so a cancelled open does not
  // change the remembered id.
  RememberRater(root, Utf8(session->place.rater));
  session->List();
  if (session->volumes.empty()) {
    ShowMessageBox(
        WrapForBox(wxT("No volume that Dorvane can read was found in ") + root + wxT(".")),
        kStudyCaption, wxOK | wxICON_EXCLAMATION, this);
    return false;
  }

  EndStudy();
  ReleaseVolume();  // whatever was on screen was opened outside this study
  study = std::move(session);
  study_window = new StudyWindow(this, *study);
  study_window->Show();
  LogMemo->AppendText(wxString::Format(wxT("Study %s: %zu volumes; the marks of %s go to %s\n"),
                                       root, study->volumes.size(), Utf8(study->place.rater),
                                       Utf8(RaterFolder(study->place))));
  WxStatusBar1->SetStatusText(Utf8(MarkedCountText(study->marks)), 0);
  return true;
}

// A volume opened outside the study stays loaded; only a study volume, which would lose its save
// place, is released.
void MainFrm::EndStudy() {
  // A volume of the study keeps no place to save to once the study is gone.
  if (StudyHoldsLoadedVolume()) ReleaseVolume();
  // The window is destroyed only when it is not already being deleted, such as when the user
  // closed it.
  if (study_window && !study_window->IsBeingDeleted()) study_window->Destroy();
  study_window.Release();
  study.reset();
}

bool MainFrm::CloseStudy() {
  if (!MayDiscardMarks(wxT("before closing the study"))) return false;
  EndStudy();
  return true;
}

// The index is bounds-checked before the unsaved marks are asked about, so a bad index asks
// nothing.
void MainFrm::OpenStudyVolume(int index) {
  if (!study || index < 0 || index >= static_cast<int>(study->volumes.size())) return;
  if (!MayOpenAnotherVolume()) return;
  OpenStudyVolumeAt(index);
}

void MainFrm::RereadStudyMarks() {
  if (!study || !study->RefreshAllMarks()) return;
  if (study_window) study_window->ShowMarks();
  WxStatusBar1->SetStatusText(Utf8(MarkedCountText(study->marks)), 0);
}

void MainFrm::OpenNextUnmarked() {
  if (!study) return;
  if (!MayOpenAnotherVolume()) return;
  // Someone may have marked the next one since the list was last read.
  RereadStudyMarks();
  // A negative result means no volume is left unmarked.
  const int next = NextUnmarked(study->marks, study->current);
  if (next < 0) {
    ShowMessageBox(wxT("Every volume of this study is marked."), kStudyCaption,
                   wxOK | wxICON_INFORMATION, this);
    return;
  }
  OpenStudyVolumeAt(next);
}

// The caller has already asked about unsaved marks, and OpenVolumePath releases the old volume.
// current is set first so the study window shows the new row before the load starts.
void MainFrm::OpenStudyVolumeAt(int index) {
  study->current = index;
  if (study_window) study_window->ShowMarks();
  Raise();
  OpenVolumePath(Utf8(study->volumes[index].path));
}

// True only while a study is open, a volume is loaded, and the study gives that volume a point
// file, that is, the volume belongs to the study.
bool MainFrm::StudyHoldsLoadedVolume() const {
  return study && !volume_reference.path.empty() &&
         !study->PlaceOf(volume_reference).point_file.empty();
}

// The study's place comes first; a volume outside the study falls back to the file beside it. With
// no volume loaded the result is empty.
std::string MainFrm::MarksFile() const {
  if (volume_reference.path.empty()) return "";
  if (study) {
    const MarksPlace in_study = study->PlaceOf(volume_reference);
    if (!in_study.point_file.empty()) return in_study.point_file;
  }
  return PlaceOfMarks(volume_reference, MarksBesideVolume()).point_file;
}

// Only study marks need their folders created; other saves go ahead unchanged.
bool MainFrm::PrepareMarksFolder(const std::string& point_file) {
  if (!StudyHoldsLoadedVolume()) return true;
  const std::string problem = CreateParentFolders(point_file);
  if (problem.empty()) return true;
  ShowMessageBox(Utf8(problem), wxT("Save MSP Error"), wxOK | wxICON_ERROR, this);
  return false;
}

// The sidecar is described and then written. A failure in either shows its error and fails the
// save, and only a success refreshes that volume's row in the study.
bool MainFrm::RecordStudySave(const std::string& point_file) {
  if (!StudyHoldsLoadedVolume()) return true;
  const std::string volume = Utf8(volume_path);
  MarkingSidecar sidecar;
  std::string error;
  if (!DescribeMarking(volume, lines, number_of_slices, minslice, maxslice, scn->stored.size,
                       study->place.rater, /*proposal=*/false, &sidecar, &error) ||
      !WriteStudyRecords(RaterFolder(study->place), point_file, sidecar, &error)) {
    ShowMessageBox(Utf8(error), wxT("Save MSP Error"), wxOK | wxICON_ERROR, this);
    return false;
  }
  study->RefreshMarks(study->IndexOf(volume_reference));
  if (study_window) study_window->ShowMarks();
  return true;
}

// A change since marking is both logged and shown in a box, because the saved marks may no longer
// match the volume.
void MainFrm::TellVolumeChange(const std::string& point_file) {
  if (!StudyHoldsLoadedVolume()) return;
  const std::string change = VolumeChangeSinceMarked(point_file, Utf8(volume_path));
  if (change.empty()) return;
  LogMemo->AppendText(Utf8(change) + wxT("\n"));
  ShowMessageBox(WrapForBox(Utf8(change)), wxT("Volume Changed"), wxOK | wxICON_WARNING, this);
}
