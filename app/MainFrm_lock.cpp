// The lock of a study volume in the rater's folder: the rule is the marking core's
// (marking_lock.h); here it is taken at the open, asked about, and let go.
#include <wx/datetime.h>
#include <wx/msgdlg.h>

#include <ctime>
#include <string>

#include "app/MainFrm.h"
#include "app/MessageBox.h"
#include "marking/study/derivatives_layout.h"

bool MainFrm::TakeStudyLock() {
  read_only = false;
  if (!StudyHoldsLoadedVolume()) return true;
  const std::string volume(volume_path.utf8_str());
  const std::string lock = MarkingLockFileOf(RaterFolder(study->place), MarksFile());
  const LockHolder me = ThisProcessHolder(volume, static_cast<int64_t>(std::time(nullptr)));
  LockHolder holder;
  std::string error;
  switch (TakeMarkingLock(lock, me, &holder, &error, &lock_made_folder_)) {
    case LockOutcome::kTaken:
      lock_file_ = lock;
      lock_holder_ = me;
      return true;
    case LockOutcome::kFailed:
      // The lock only warns other windows; the save still checks its own file.
      LogMemo->AppendText(wxString::FromUTF8(error) + wxT("; the volume is opened unlocked\n"));
      return true;
    case LockOutcome::kHeld:
      break;
  }
  const wxString since =
      wxDateTime(static_cast<time_t>(holder.since)).Format(wxT("%Y-%m-%d at %H:%M:%S"));
  wxMessageDialog question(
      this,
      WrapForBox(
          volume_path + wxT(" is being marked by ") + wxString::FromUTF8(study->place.rater) +
          wxT(" in another window: on ") + wxString::FromUTF8(holder.host) +
          wxString::Format(wxT(", process %lld, since "), static_cast<long long>(holder.process)) +
          since + wxT(".\n\nOpen it read-only? Its marks cannot be saved from here.")),
      wxT("Volume In Use"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
  question.SetYesNoLabels(wxT("Open &Read-Only"), wxT("&Cancel"));
  const bool open_read_only = question.ShowModal() == wxID_YES;
  SetFocus();
  if (!open_read_only) return false;
  read_only = true;
  LogMemo->AppendText(
      wxT("Opened read-only: held by ") + wxString::FromUTF8(holder.host) +
      wxString::Format(wxT(", process %lld\n"), static_cast<long long>(holder.process)));
  return true;
}

void MainFrm::ReleaseStudyLock() {
  if (lock_file_.empty()) return;
  ReleaseMarkingLock(lock_file_, lock_holder_, lock_made_folder_);
  lock_file_.clear();
}
