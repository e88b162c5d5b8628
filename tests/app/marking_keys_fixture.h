#pragma once
// A loaded volume marked with real key presses: each press goes through the X server, the frame's
// key hook and OnChar, as a user's would.
#include <wx/image.h>
#include <wx/uiaction.h>

#include <string>

#include "loaded_volume_fixture.h"

class MarkingKeysTest : public LoadedVolumeTest {
 protected:
  void SetUp() override;

  // The default volume's slices have kZSize columns; the lines start on column kZSize/2 - 1.
  static constexpr int kLastColumn = kZSize - 1;
  static constexpr int kStartColumn = kZSize / 2 - 1;

  // Presses a marking key `times` times; each press is waited for until OnChar has seen it.
  ::testing::AssertionResult Press(int key, int modifiers = wxMOD_NONE, int times = 1);

  // A key with Ctrl (and maybe Shift) held, pressed for real; waits until the frame's key hook
  // has seen it (such keys never reach OnChar).
  ::testing::AssertionResult PressCtrl(int key, int more_modifiers = wxMOD_NONE);

  // The picture's top-left corner on the screen.
  wxPoint PictureOrigin() const { return frame->WxStaticBitmap1->GetScreenPosition(); }
  // A real drag with the left button from picture pixel `from` to `to`, in small steps.
  void Drag(wxPoint from, wxPoint to);

  // The picture on screen, read back from the view.
  wxImage Shown() const;
  // The yellow columns of row `row` of the picture on screen.
  std::vector<int> YellowColumns(int row) const;

  // The status bar's text and the log's last line.
  wxString Status() const;
  wxString LastLogLine() const;

  static std::string ReadFile(const std::string& path);

  wxUIActionSimulator simulator;
  int ctrl_keys = 0;  // keys with Ctrl held that reached the frame's key hook
};
