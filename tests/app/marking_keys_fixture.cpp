/*
 * Drives the loaded-volume fixture with real input. Each helper sends a key or mouse event through
 * the simulator, waits until the frame has seen it, then lets pending events settle. SetUp records
 * characters and counts Ctrl keys at the frame's char hook: Press waits on the recorded
 * characters, PressCtrl on the Ctrl count. The remaining helpers read back the shown bitmap, the
 * status bar and the log.
 */
#include "marking_keys_fixture.h"

#include <fstream>
#include <sstream>

void MarkingKeysTest::SetUp() {
  LoadedVolumeTest::SetUp();
  RecordCharEvents();
  frame->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.ControlDown()) ++ctrl_keys;
    // Skip passes the key on to the frame's own handling; without it the hook would swallow every
    // key.
    event.Skip();
  });
}

::testing::AssertionResult MarkingKeysTest::PressCtrl(int key, int more_modifiers) {
  if (!FocusTopLevel("Dorvane")) return ::testing::AssertionFailure() << "cannot focus the frame";
  const int before = ctrl_keys;
  simulator.Char(key, wxMOD_CONTROL | more_modifiers);
  // Only a count above the value taken before this press counts, so an earlier key cannot satisfy
  // the wait.
  if (!WaitUntil([&] { return ctrl_keys > before; })) {
    return ::testing::AssertionFailure() << "Ctrl+" << char(key) << " never reached the frame";
  }
  SettleEvents();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult MarkingKeysTest::Press(int key, int modifiers, int times) {
  // The frame has the X focus only while no dialog took it; there is no window manager to give
  // it back.
  if (!FocusTopLevel("Dorvane")) return ::testing::AssertionFailure() << "cannot focus the frame";
  for (int i = 0; i < times; ++i) {
    const size_t before = chars_received.size();
    simulator.Char(key, modifiers);
    // Each press is waited for on its own, so a lost key fails at once and is not covered by a
    // later one.
    if (!WaitUntil([&] { return chars_received.size() > before; })) {
      return ::testing::AssertionFailure() << "key " << key << " never reached OnChar";
    }
  }
  SettleEvents();
  return ::testing::AssertionSuccess();
}

void MarkingKeysTest::Drag(wxPoint from, wxPoint to) {
  ASSERT_TRUE(FocusTopLevel("Dorvane"));
  const wxPoint origin = PictureOrigin();
  simulator.MouseMove(origin + from);
  SettleEvents();
  simulator.MouseDown();
  SettleEvents();
  for (int step = 1; step <= 4; ++step) {
    // From (0,0) to (8,4) this passes (2,1), (4,2), (6,3) and ends exactly on (8,4).
    simulator.MouseMove(origin + from + (to - from) * step / 4);
    SettleEvents();
  }
  simulator.MouseUp();
  SettleEvents();
}

wxImage MarkingKeysTest::Shown() const {
  return frame->WxStaticBitmap1->GetBitmap().ConvertToImage();
}

std::vector<int> MarkingKeysTest::YellowColumns(int row) const {
  const wxImage image = Shown();
  std::vector<int> columns;
  for (int c = 0; c < image.GetWidth(); ++c) {
    // Only pure yellow (255, 255, 0) counts; blended pixels do not.
    if (image.GetRed(c, row) == 255 && image.GetGreen(c, row) == 255 &&
        image.GetBlue(c, row) == 0) {
      columns.push_back(c);
    }
  }
  return columns;
}

wxString MarkingKeysTest::Status() const {
  return frame->WxStatusBar1->GetStatusText(0);
}

wxString MarkingKeysTest::LastLogLine() const {
  const std::vector<wxString> lines = LogLines();
  return lines.empty() ? wxString() : lines.back();
}

std::string MarkingKeysTest::ReadFile(const std::string& path) {
  // Binary mode keeps the bytes as stored; a file that cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
