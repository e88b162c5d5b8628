#pragma once
// A fixture that builds the real main window as the application does, answering its welcome box,
// and destroys it afterwards. Later GUI tests of the main window derive from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "gui_test_support.h"

// The texts of the welcome box, also shown by "&Help".
extern const wxChar kWelcomeCaption[];
extern const wxChar kInstructions[];

class MainFrmTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Records the key codes that reach the frame's character handler; the handler still runs.
  void RecordCharEvents();

  // The log's lines, without the empty one after the last line feed.
  std::vector<wxString> LogLines() const;

  MainFrm* frame = nullptr;
  std::vector<int> chars_received;
  // The user's config folder for this test (XDG_CONFIG_HOME), where the window remembers its
  // size and place, and its state folder (XDG_STATE_HOME, "state" in it) where unsaved marks are
  // kept; fresh for each test, removed afterwards.
  std::string config_home;
};
