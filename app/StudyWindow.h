#pragma once
// The study's own window beside the main window: every volume of the study with its state for
// this rater, and "N of M marked" above them. Double-click or Return on a volume opens it in the
// main window; closing this window ends the study. The states follow the disk: marks written by
// anyone (another window, dorvane-msp propose, a colleague on a share) show within a second or
// two, read again on a timer since shares seldom report changes to a watch.
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>

class MainFrm;
struct StudySession;

class StudyWindow : public wxFrame {
 public:
  // A window over `session` (owned by `owner`, which outlives this window).
  StudyWindow(MainFrm* owner, const StudySession& session);

  // Shows each volume's state and the count again, after a save or a resume.
  void ShowMarks();

  // How often the states are read again from disk (less often when a read takes long).
  static constexpr int kRereadMilliseconds = 1000;

  wxStaticText* CountText;
  wxListCtrl* VolumeList;

 private:
  void VolumeListActivated(wxListEvent& event);
  void OnCharHook(wxKeyEvent& event);
  // Opens volume `index` in the main window, once the event that asked for it is done.
  void OpenVolume(int index);
  void OnClose(wxCloseEvent& event);
  void RereadTimer(wxTimerEvent& event);

  MainFrm* owner_;
  const StudySession& session_;
  wxTimer reread_;
};
