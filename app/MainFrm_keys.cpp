#include "app/MainFrm.h"

// The marking keys act on a loaded volume, and only the open command starts one; until the
// marking workflow is here, no key changes anything. The key is consumed, never skipped.
void MainFrm::OnChar(wxKeyEvent& WXUNUSED(event)) {}
