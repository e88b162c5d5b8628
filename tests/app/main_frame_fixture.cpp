#include "main_frame_fixture.h"

#include <wx/app.h>

#include <cstdlib>

#include "tests/import/analyze_pair.h"

const wxChar kWelcomeCaption[] = wxT("Welcome to Dorvane");
const wxChar kInstructions[] = wxT(
    "INSTRUCTIONS:\n- Open the volume\n- Choose the range to be marked using UP and DOWN keys.\n"
    "- Use the keyboard to mark a slice: \n    - Keys A and S move the upper point of the line\n"
    "    - Keys Z and X  move the bottom point of the line.\n"
    "    - To change to between slices use LEFT and RIGHT keys\n"
    "    - To save the result press Enter.\n- Press L to load the next volume");

void MainFrmTest::SetUp() {
  if (config_home.empty()) config_home = MakeTempFolder();
  setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
  // The marks a window keeps against a crash stay in this test's folder too.
  setenv("XDG_STATE_HOME", (config_home + "/state").c_str(), 1);
  wxTEST_DIALOG(frame = new MainFrm(nullptr),
                ExpectMessageBox(kWelcomeCaption, kInstructions, wxOK | wxICON_INFORMATION));
  ASSERT_NE(frame, nullptr);
  wxTheApp->SetTopWindow(frame);
  SettleEvents();
}

void MainFrmTest::TearDown() {
  // The frame is already gone when the test closed it.
  if (wxTopLevelWindows.Find(frame) && !frame->IsBeingDeleted()) frame->Destroy();
  SettleEvents();
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_STATE_HOME");
  RemoveFolder(config_home);
  config_home.clear();
}

void MainFrmTest::RecordCharEvents() {
  // Handlers bound at run time come before the event table, so this sees each character event
  // first and then lets it go on to OnChar.
  frame->Bind(wxEVT_CHAR, [this](wxKeyEvent& event) {
    chars_received.push_back(event.GetKeyCode());
    event.Skip();
  });
}

std::vector<wxString> MainFrmTest::LogLines() const {
  std::vector<wxString> lines;
  for (int i = 0; i < frame->LogMemo->GetNumberOfLines(); ++i) {
    const wxString line = frame->LogMemo->GetLineText(i);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}
