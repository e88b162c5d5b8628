#pragma once
// Every message box of the application goes through here: long lines (paths above all) are
// wrapped so that the box fits the screen with its reason in view, and the keyboard focus goes
// back to the parent window once the box is closed, so that the marking keys work at once.
#include <wx/string.h>
#include <wx/window.h>

// The box's text: every line at most this many characters.
constexpr size_t kMessageLineChars = 72;

// `message` with its long lines wrapped for a box.
wxString WrapForBox(const wxString& message);

// Shows a modal message box over `parent` (as wxMessageBox does, with the same result) and then
// gives `parent` the focus through its own SetFocus.
int ShowMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent);
