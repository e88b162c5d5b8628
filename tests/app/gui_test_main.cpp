// Entry point of the GUI tests: an X server of their own when there is no display, the toolkit
// initialised once, toolkit assertions turned into test failures.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hang_report.h"
#include "xvfb_server.h"

namespace {

class GuiTestApp : public wxApp {
 public:
  // No command line of its own: GoogleTest has taken its flags already.
  bool OnInit() override { return true; }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_string().c_str(), line)
      << "toolkit assertion in " << func.utf8_string() << ": " << cond.utf8_string() << " "
      << msg.utf8_string();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (CTest does it at build time) needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

  setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus: keeps GTK quiet
  setenv("GDK_BACKEND", "x11", 1);
  XvfbServer xvfb;
  std::string error;
  if (!xvfb.StartIfNoDisplay(&error)) {
    std::fprintf(stderr, "gui_tests: cannot start an X server: %s\n", error.c_str());
    return 1;
  }

  wxApp::SetInstance(new GuiTestApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "gui_tests: the toolkit did not start\n");
    return 1;
  }
  wxSetAssertHandler(FailOnAssert);
  // Before CTest's limit of 120 s a test: a hang says where it waits.
  StartHangReport(90);
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
