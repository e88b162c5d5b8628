// Undo and redo of the marks. The history lives in the marking core; here it is fed after every
// change and walked by the keys and the Edit menu.
#include <algorithm>

#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "marking/lines/slice_placement.h"

void MainFrm::AddEditMenu() {
  wxMenu* edit_menu = new wxMenu();
  // The key hook takes these keys first (also Ctrl+Shift+Z); the labels show them to the user.
  edit_menu->Append(ID_MNU_UNDO, wxT("&Undo\tCtrl+Z"), wxEmptyString, wxITEM_NORMAL);
  edit_menu->Append(ID_MNU_REDO, wxT("&Redo\tCtrl+Y"), wxEmptyString, wxITEM_NORMAL);
  WxMenuBar1->Insert(1, edit_menu, wxT("&Edit"));
  ShowUndoState();
}

void MainFrm::ShowUndoState() {
  WxMenuBar1->Enable(ID_MNU_UNDO, loaded != 0 && history.CanUndo());
  WxMenuBar1->Enable(ID_MNU_REDO, loaded != 0 && history.CanRedo());
}

void MainFrm::StartHistory(bool resumed) {
  if (resumed) {
    // The resumed marks are a change of their own: undone, the slices they name keep their
    // lines where an open places them.
    SliceLine placed[kMaxMarkedSlices];
    std::copy(lines, lines + number_of_slices, placed);
    CentreLines(placed, number_of_slices, scn->zsize, scn->xsize);
    history.Start(placed, number_of_slices, active_slice);
    history.Record(lines, number_of_slices, active_slice);
  } else {
    history.Start(lines, number_of_slices, active_slice);
  }
  ShowUndoState();
}

void MainFrm::RecordMarks() {
  if (loaded && history.Record(lines, number_of_slices, active_slice)) {
    ShowUndoState();
    KeepMarksSoon();
  }
}

void MainFrm::UndoMarks() {
  if (!loaded) return;
  // A drag under way ends where it is, as one step, and that step is the one undone.
  if (dragged_end != GrabbedEnd::kNone) EndDrag();
  RecordMarks();
  if (const std::optional<MarksState> state = history.Undo()) RestoreMarks(*state);
}

void MainFrm::RedoMarks() {
  if (!loaded) return;
  if (dragged_end != GrabbedEnd::kNone) EndDrag();
  RecordMarks();  // a change not yet recorded drops the redo steps, as any new change does
  if (const std::optional<MarksState> state = history.Redo()) RestoreMarks(*state);
}

void MainFrm::RestoreMarks(const MarksState& state) {
  bool slices_moved = false;
  for (int i = 0; i < number_of_slices; ++i) {
    slices_moved = slices_moved || lines[i].slice != state.lines[i].slice;
    lines[i] = state.lines[i];
  }
  if (slices_moved) FillSlicesVector();
  ChangeActiveSlice(state.slice);
  ShowUndoState();
  KeepMarksSoon();
}

void MainFrm::UndoClick(wxCommandEvent& WXUNUSED(event)) {
  UndoMarks();
  SetFocus();
}

void MainFrm::RedoClick(wxCommandEvent& WXUNUSED(event)) {
  RedoMarks();
  SetFocus();
}
