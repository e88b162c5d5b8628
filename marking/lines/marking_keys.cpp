/*
 * Maps a key code to edits of the active line and step flags: the column keys change *active_line
 * directly, and the other keys at most set flags for the window.
 */
#include "marking/lines/marking_keys.h"

namespace {

// Steps a column one place left or right, never past 0..last.
void StepColumn(double* column, int direction, int last) {
  // Columns move in whole steps of one, so a column at 0 or at last stays put; with zsize 1, last
  // is 0 and neither direction moves.
  if (direction < 0 && *column > 0) *column -= 1.0;
  if (direction > 0 && *column < last) *column += 1.0;
}

}  // namespace

MarkingKeySteps ApplyMarkingKey(int key_code, bool loaded, int active_slice, int number_of_slices,
                                int zsize, SliceLine* active_line) {
  MarkingKeySteps steps;
  if (loaded) {
    const int last_column = zsize - 1;
    switch (key_code) {
      case 'a':
      case 'A':
        StepColumn(&active_line->upper_col, -1, last_column);
        break;
      case 's':
      case 'S':
        StepColumn(&active_line->upper_col, +1, last_column);
        break;
      case 'z':
      case 'Z':
        StepColumn(&active_line->lower_col, -1, last_column);
        break;
      case 'x':
      case 'X':
        StepColumn(&active_line->lower_col, +1, last_column);
        break;
      case kKeyLeft:
        if (active_slice > 0) {
          steps.change_slice = true;
          steps.target_slice = active_slice - 1;
        }
        break;
      case kKeyRight:
        if (active_slice < number_of_slices - 1) {
          steps.change_slice = true;
          steps.target_slice = active_slice + 1;
        }
        break;
      case kKeyEnter:
        steps.save = true;
        break;
      case 'p':
      case 'P':
        steps.toggle_plane = true;
        break;
      case 'g':
      case 'G':
        steps.propose = true;
        break;
      default:
        break;
    }
    // Set after the switch, so an unknown key also asks for a redraw while loaded.
    steps.redraw = true;
  }
  // Checked outside the loaded branch, so L and N work with nothing loaded.
  if (key_code == 'l' || key_code == 'L') steps.open = true;
  if (key_code == 'n' || key_code == 'N') steps.open_next = true;
  return steps;
}
