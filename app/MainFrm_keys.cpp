#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "marking/lines/marking_keys.h"

// Every key is consumed here, never passed on: while a volume is loaded each one at least
// redraws the picture, and L opens the next volume whether or not one is loaded (N the study's
// next one not yet marked).
void MainFrm::OnChar(wxKeyEvent& event) {
  const bool is_loaded = loaded != 0;
  const MarkingKeySteps steps =
      ApplyMarkingKey(event.GetKeyCode(), is_loaded, active_slice, number_of_slices,
                      is_loaded ? scn->zsize : 0, is_loaded ? &lines[active_slice] : nullptr);
  if (steps.change_slice) ChangeActiveSlice(steps.target_slice);
  if (steps.save) SaveMSP();
  if (steps.toggle_plane) TogglePlane();
  if (steps.propose) ProposeMidline();
  // A slice change alone has drawn its slice already: drawing it again would double the key's
  // time on the screen for the same pixels.
  const bool drawn = steps.change_slice && !steps.save && !steps.toggle_plane && !steps.propose;
  if (steps.redraw && !drawn) UpdateLine();
  RecordMarks();
  if (steps.open) {
    wxCommandEvent open_event(wxEVT_MENU, ID_MNU_LOADVOLUME);
    OpenClick(open_event);
  }
  if (steps.open_next) OpenNextUnmarked();
}
