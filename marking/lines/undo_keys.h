#pragma once
// The keys that undo and redo a change of the marks: Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z
// redo. None of them is a marking key, which all come without Ctrl.

enum class MarksEdit { kNone, kUndo, kRedo };

// What the key `key_code` (a letter as a key-down event gives it, in upper case) does with these
// modifiers held; kNone for every other key or combination (Alt held too, Ctrl+Shift+Y, ...).
MarksEdit MarksEditForKey(int key_code, bool ctrl, bool shift, bool alt);
