/*
 * Turns a key with its modifiers into undo, redo or nothing. Ctrl is required and Alt forbids
 * both.
 */
#include "marking/lines/undo_keys.h"

MarksEdit MarksEditForKey(int key_code, bool ctrl, bool shift, bool alt) {
  if (!ctrl || alt) return MarksEdit::kNone;
  if (key_code == 'Z') return shift ? MarksEdit::kRedo : MarksEdit::kUndo;
  if (key_code == 'Y' && !shift) return MarksEdit::kRedo;
  return MarksEdit::kNone;
}
