#include "app/StudyWindow.h"

#include <wx/sizer.h>
#include <wx/stopwatch.h>

#include <algorithm>

#include "app/MainFrm.h"
#include "marking/study/study_session.h"

StudyWindow::StudyWindow(MainFrm* owner, const StudySession& session)
    : wxFrame(owner, wxID_ANY, wxT("Study - ") + wxString::FromUTF8(session.place.root),
              wxDefaultPosition, wxSize(560, 600)),
      owner_(owner),
      session_(session),
      reread_(this) {
  wxPanel* panel = new wxPanel(this);
  CountText = new wxStaticText(panel, wxID_ANY, wxEmptyString);
  VolumeList = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxLC_REPORT | wxLC_SINGLE_SEL);
  VolumeList->AppendColumn(wxT("Volume"), wxLIST_FORMAT_LEFT, 360);
  VolumeList->AppendColumn(wxT("State"), wxLIST_FORMAT_LEFT, 160);
  for (size_t i = 0; i < session_.volumes.size(); ++i)
    VolumeList->InsertItem(static_cast<long>(i), wxString::FromUTF8(session_.volumes[i].relative));
  wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
  column->Add(CountText, 0, wxALL | wxEXPAND, 6);
  column->Add(VolumeList, 1, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 6);
  panel->SetSizer(column);
  ShowMarks();
  if (!session_.volumes.empty()) {
    VolumeList->SetItemState(0, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                             wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
  }
  VolumeList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &StudyWindow::VolumeListActivated, this);
  Bind(wxEVT_CHAR_HOOK, &StudyWindow::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &StudyWindow::OnClose, this);
  Bind(wxEVT_TIMER, &StudyWindow::RereadTimer, this);
  reread_.Start(kRereadMilliseconds);
}

void StudyWindow::RereadTimer(wxTimerEvent& WXUNUSED(event)) {
  wxStopWatch took;
  owner_->RereadStudyMarks();
  // A very large study on a slow share must not keep the window busy: the reads take at most a
  // tenth of its time.
  const int next = std::max(kRereadMilliseconds, static_cast<int>(10 * took.Time()));
  if (next != reread_.GetInterval()) reread_.Start(next);
}

void StudyWindow::ShowMarks() {
  for (size_t i = 0; i < session_.marks.size(); ++i)
    VolumeList->SetItem(static_cast<long>(i), 1, wxString::FromUTF8(MarksText(session_.marks[i])));
  CountText->SetLabel(wxString::FromUTF8(MarkedCountText(session_.marks)));
  if (session_.current >= 0) {
    VolumeList->SetItemState(session_.current, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                             wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    VolumeList->EnsureVisible(session_.current);
  }
}

void StudyWindow::VolumeListActivated(wxListEvent& event) {
  OpenVolume(static_cast<int>(event.GetIndex()));
}

// Return opens the selected volume wherever the focus is in this window: the list does not always
// hold it itself (under GTK its inner window does, or the frame after a click beside the rows).
void StudyWindow::OnCharHook(wxKeyEvent& event) {
  const long selected = VolumeList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  const int key = event.GetKeyCode();
  if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.HasModifiers() || selected < 0) {
    event.Skip();
    return;
  }
  OpenVolume(static_cast<int>(selected));
}

void StudyWindow::OpenVolume(int index) {
  // After the list's own handling, so that the open's dialogs do not run inside its event.
  owner_->CallAfter([owner = owner_, index] { owner->OpenStudyVolume(index); });
}

// The main window decides, since unsaved marks may have to be saved first.
void StudyWindow::OnClose(wxCloseEvent& event) {
  if (event.CanVeto() && !owner_->CloseStudy()) {
    event.Veto();
    return;
  }
  reread_.Stop();
  if (!IsBeingDeleted()) Destroy();
}
