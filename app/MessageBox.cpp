/*
 * Wraps message text to the box's line width and shows message boxes that hand the keyboard focus
 * back to their parent.
 */
#include "app/MessageBox.h"

#include <wx/msgdlg.h>

#include "marking/files/message_wrap.h"

wxString WrapForBox(const wxString& message) {
  return wxString::FromUTF8(WrapLongLines(message.utf8_string(), kMessageLineChars));
}

int ShowMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent) {
  const int answer = wxMessageBox(WrapForBox(message), caption, style, parent);
  // Only a non-null parent is given the focus back; the box's answer is returned either way.
  if (parent != nullptr) parent->SetFocus();
  return answer;
}
