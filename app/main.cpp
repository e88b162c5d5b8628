// The toolkit's entry point; kept apart so that the GUI tests link the same frame without it.
#include "app/DorvaneApp.h"

wxIMPLEMENT_APP(MainFrmApp);
