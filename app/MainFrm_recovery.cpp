// Marks kept against a crash: the timer after each change, the box that offers them when their
// volume is opened again. The file's form, name and checks are the marking core's.
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <ctime>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "app/MessageBox.h"
#include "marking/points/point_file.h"
#include "marking/recovery/recovery_file.h"
#include "marking/recovery/state_folder.h"

namespace {

// The wait between a change and keeping it: changes in quick succession are kept once, and a
// crash loses at most about this much.
constexpr int kKeepDelayMs = 500;

std::string AbsoluteUtf8(const wxString& path) {
  wxFileName name(path);
  name.MakeAbsolute();
  return std::string(name.GetFullPath().utf8_str());
}

wxString LocalTime(int64_t seconds) {
  return wxDateTime(static_cast<time_t>(seconds)).Format(wxT("%Y-%m-%d at %H:%M:%S"));
}

}  // namespace

std::string MainFrm::KeptMarksFile() const {
  const std::string folder = UserStateFolder();
  if (folder.empty()) return "";
  return RecoveryFileOf(folder, AbsoluteUtf8(volume_path), MarksFile());
}

void MainFrm::KeepMarksSoon() {
  if (loaded && !read_only && !keep_timer_.IsRunning()) keep_timer_.StartOnce(kKeepDelayMs);
}

void MainFrm::KeepTimerFired(wxTimerEvent& WXUNUSED(event)) {
  KeepMarksNow();
}

void MainFrm::KeepMarksNow() {
  keep_timer_.Stop();
  if (!loaded || read_only) return;
  const std::string path = KeptMarksFile();
  if (path.empty()) return;
  std::string error;
  if (!HasUnsavedMarks()) {
    // Undone back to the saved marks: nothing to restore after a crash.
    if (!RemoveRecovery(path, &error)) LogMemo->AppendText(wxString::FromUTF8(error) + wxT("\n"));
    return;
  }
  RecoveryRecord record;
  record.volume = AbsoluteUtf8(volume_path);
  record.marks = MarksFile();
  record.stamp = StampOfVolume(record.volume);
  record.stored = scn->stored;
  record.made = static_cast<int64_t>(std::time(nullptr));
  record.point_text = FormatPointFile(lines, number_of_slices, scn->axes, scn->stored);
  // A failure is told in the log once per volume, not in a box: it must not interrupt the
  // marking at every key.
  if (WriteRecovery(path, record, &error)) {
    keep_failure_told_ = false;
  } else if (!keep_failure_told_) {
    keep_failure_told_ = true;
    LogMemo->AppendText(wxT("The unsaved marks cannot be kept: ") + wxString::FromUTF8(error) +
                        wxT("\n"));
  }
}

void MainFrm::ForgetKeptMarks() {
  keep_timer_.Stop();
  if (!loaded || read_only) return;
  const std::string path = KeptMarksFile();
  std::string error;
  if (!path.empty() && !RemoveRecovery(path, &error))
    LogMemo->AppendText(wxString::FromUTF8(error) + wxT("\n"));
}

bool MainFrm::RestoreKeptMarks() {
  if (read_only) return false;  // the holder's window keeps them
  const std::string path = KeptMarksFile();
  if (path.empty() || !RecoveryIsNewer(path, MarksFile())) return false;
  const wxString volume = wxString::FromUTF8(AbsoluteUtf8(volume_path));

  RecoveryRecord record;
  std::vector<Orientation> answers;
  const std::vector<SliceAxes> mappings = ResumeMappings(&answers);
  std::vector<SliceLine> kept;
  size_t fitting = 0;
  ReadStatus status = ReadRecovery(path, &record);
  if (status.ok()) {
    status = RecoveredLines(record, AbsoluteUtf8(volume_path), StampOfVolume(record.volume),
                            scn->stored, mappings, &kept, &fitting);
  }
  if (!status.ok()) {
    std::string error;
    const std::string aside = SetRecoveryAside(path, &error);
    const wxString where =
        aside.empty() ? wxString::FromUTF8(error)
                      : wxT("They were set aside in ") + wxString::FromUTF8(aside) + wxT(".");
    ShowMessageBox(WrapForBox(wxT("Unsaved marks were kept for ") + volume +
                              wxT(", but they do not fit it any more and are not shown:\n") +
                              wxString::FromUTF8(status.message) + wxT("\n\n") + where),
                   wxT("Unsaved Marks Not Restored"), wxOK | wxICON_EXCLAMATION, this);
    LogMemo->AppendText(wxT("Unsaved marks not restored: ") + wxString::FromUTF8(status.message) +
                        wxT("\n"));
    return false;
  }

  wxMessageDialog question(
      this,
      WrapForBox(wxT("Dorvane stopped before the marks of ") + volume +
                 wxT(" were saved. The marks as they were on ") + LocalTime(record.made) +
                 wxT(" were kept.\n\nRestore the unsaved marks?")),
      wxT("Unsaved Marks Found"), wxYES_NO | wxYES_DEFAULT | wxICON_QUESTION);
  question.SetYesNoLabels(wxT("&Restore"), wxT("&Discard"));
  const int answer = question.ShowModal();
  SetFocus();
  // Only a plain No throws them away; a box closed otherwise offers them again next time.
  if (answer == wxID_NO) {
    std::string error;
    if (!RemoveRecovery(path, &error)) LogMemo->AppendText(wxString::FromUTF8(error) + wxT("\n"));
  }
  if (answer != wxID_YES) return false;
  ShowResumedLines(kept, fitting, mappings, answers,
                   wxString::Format(wxT("Unsaved marks restored: %d slices kept on "),
                                    static_cast<int>(kept.size())) +
                       LocalTime(record.made));
  return true;
}
