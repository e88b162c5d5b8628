#include <wx/spinctrl.h>

#include "app/MainFrm.h"
#include "marking/lines/undo_keys.h"

namespace {

// Key codes as a hook event gives them: letters in upper case whatever the shift state.
bool IsMarkingKey(int key_code) {
  switch (key_code) {
    case 'A':
    case 'S':
    case 'Z':
    case 'X':
    case 'L':
    case 'P':
    case 'G':
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_RETURN:
      return true;
    default:
      return false;
  }
}

// True when the key goes to a spin control's text, where the user may be typing a number.
bool IsForSpinControl(const wxObject* target, const wxWindow* frame) {
  for (const wxWindow* w = dynamic_cast<const wxWindow*>(target); w && w != frame;
       w = w->GetParent()) {
    if (dynamic_cast<const wxSpinCtrl*>(w) != nullptr) return true;
  }
  return false;
}

}  // namespace

// Undo and redo act wherever the focus is. Other keys, keys with Ctrl or Alt (menu mnemonics)
// and keys typed into a spin control go their usual way. A marking key becomes a character event
// of the frame, so that it reaches OnChar through the event table as if the frame itself had the
// focus.
void MainFrm::OnCharHook(wxKeyEvent& event) {
  switch (MarksEditForKey(event.GetKeyCode(), event.ControlDown(), event.ShiftDown(),
                          event.AltDown())) {
    case MarksEdit::kUndo:
      UndoMarks();
      return;
    case MarksEdit::kRedo:
      RedoMarks();
      return;
    case MarksEdit::kNone:
      break;
  }
  if (!IsMarkingKey(event.GetKeyCode()) || event.HasModifiers() ||
      IsForSpinControl(event.GetEventObject(), this)) {
    event.Skip();
    return;
  }
  wxKeyEvent char_event(wxEVT_CHAR, event);
  char_event.SetEventObject(this);
  char_event.SetId(GetId());
  GetEventHandler()->ProcessEvent(char_event);
}

// A frame cannot keep the focus under GTK: asked for it, it moves the focus on to its next control,
// which after a click on Save MSP is a spin control, where the marking keys would stop working.
// The view takes no typing, so from there every marking key reaches the hook.
void MainFrm::SetFocus() {
  if (WxScrolledWindow1 != nullptr) {
    WxScrolledWindow1->SetFocus();
  } else {
    wxFrame::SetFocus();
  }
}
