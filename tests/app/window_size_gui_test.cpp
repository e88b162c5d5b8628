// The window made larger: the slice view takes the room, the controls right of it keep their
// size and move with the window's right edge, the log grows downward, and back at the smallest
// size everything is where it was. "Fit" fills the view with the slice on screen, and the
// window's size and place come back at the next start, never off the screen.
#include <wx/display.h>
#include <wx/fileconf.h>

#include <map>
#include <string>

#include "marking_keys_fixture.h"
#include "screen_grab.h"

namespace {

class WindowSizeTest : public MarkingKeysTest {
 protected:
  // Sets the window's outer size, at the screen's top left corner so that all of it is on the
  // screen, and waits until the frame has taken it.
  ::testing::AssertionResult Resize(int width, int height) {
    frame->SetSize(0, 0, width, height);
    if (!WaitUntil([&] { return frame->GetSize() == wxSize(width, height); })) {
      return ::testing::AssertionFailure() << "the window kept " << frame->GetSize().x << "x"
                                           << frame->GetSize().y;
    }
    SettleEvents();
    return ::testing::AssertionSuccess();
  }

  // Every control of the frame's own (no bars, no dialogs) with its rectangle.
  std::map<wxString, wxRect> ControlRects() const {
    std::map<wxString, wxRect> rects;
    for (const wxWindow* w : frame->GetChildren()) {
      if (w->IsTopLevel() || w == frame->GetToolBar() || w == frame->GetStatusBar()) continue;
      rects[w->GetName() + wxString::Format(wxT("@%d"), w->GetId())] = w->GetRect();
    }
    return rects;
  }

  // The window closed as the user closes it, and a new one started as the application does.
  void CloseAndStartAgain() {
    ASSERT_TRUE(frame->Close());
    SettleEvents();
    MainFrmTest::SetUp();
  }

  std::string ConfigFile() const { return config_home + "/dorvane/dorvane.ini"; }
};

TEST_F(WindowSizeTest, ALargerWindowGrowsTheViewAndKeepsTheRightColumnOnTheRight) {
  const std::map<wxString, wxRect> smallest = ControlRects();
  const wxSize client = frame->GetClientSize();
  ASSERT_TRUE(Resize(1200, 900));
  const int dx = 1200 - 749, dy = 900 - 668;
  EXPECT_EQ(frame->GetClientSize(), client + wxSize(dx, dy));

  for (const auto& [name, now] : ControlRects()) {
    SCOPED_TRACE(name.utf8_string());
    const wxRect before = smallest.at(name);
    if (name.StartsWith(wxT("panel"))) {
      EXPECT_EQ(now, wxRect(before.GetPosition(), wxSize(535 + dx, 525 + dy)));
      continue;
    }
    EXPECT_EQ(now.x, before.x + dx);  // as far from the right edge as before
    EXPECT_EQ(now.y, before.y);
    EXPECT_EQ(now.width, before.width);
    if (name.StartsWith(wxT("LogMemo"))) {
      EXPECT_EQ(now.height, before.height + dy);
    } else {
      EXPECT_EQ(now.height, before.height);
    }
  }

  // Back at the smallest size, every control is where it was built.
  ASSERT_TRUE(Resize(749, 668));
  EXPECT_EQ(ControlRects(), smallest);
  // It goes no smaller.
  frame->SetSize(600, 500);
  SettleEvents();
  EXPECT_EQ(frame->GetSize(), wxSize(749, 668));
}

// A small slice at "Fit" fills the grown view on screen: its picture as wide or as tall as the
// view, centred, and the screen there shows the slice's greys, not the view's black.
TEST_F(WindowSizeTest, FitScalesTheSliceToFillTheViewOnScreen) {
  OpenDefaultVolume();
  ASSERT_TRUE(Resize(1200, 900));
  ASSERT_TRUE(FocusTopLevel("Dorvane"));
  // Just after a resize the X server may not yet have the window where the toolkit has placed
  // the button, and the click then falls beside it: click again once the place has settled.
  for (int attempt = 0; attempt < 5 && !frame->fit_zoom; ++attempt) {
    SettleEvents();
    wxMilliSleep(200);
    SettleEvents();
    simulator.MouseMove(frame->FitButton->GetScreenRect().GetPosition() + wxPoint(5, 5));
    simulator.MouseClick();
    WaitUntil([&] { return frame->fit_zoom; }, 2.0);
  }
  ASSERT_TRUE(frame->fit_zoom);
  SettleEvents();
  wxMilliSleep(100);
  SettleEvents();

  const wxSize view = frame->WxScrolledWindow1->GetSize();
  const wxRect picture = frame->WxStaticBitmap1->GetRect();
  EXPECT_TRUE(picture.width >= view.x - 1 || picture.height >= view.y - 1)
      << picture.width << "x" << picture.height << " in " << view.x << "x" << view.y;
  EXPECT_LE(picture.width, view.x);
  EXPECT_LE(picture.height, view.y);
  EXPECT_EQ(picture.x, (view.x - picture.width) / 2);
  EXPECT_EQ(picture.y, (view.y - picture.height) / 2);
  EXPECT_EQ(frame->zoomed_image->ncols, picture.width);

  wxString first;
  EXPECT_EQ(ScreenMismatches(frame->WxStaticBitmap1, Shown(), frame->WxScrolledWindow1, &first),
            0)
      << first.utf8_str();
  // The upper end point's row on screen: the yellow line at the zoomed column, drawn at the
  // picture's scale, not the 2.0x of the smallest window.
  const ScreenGrab top(wxRect(frame->WxStaticBitmap1->GetScreenPosition(), wxSize(picture.width, 1)));
  ASSERT_TRUE(top.ok());
  EXPECT_FALSE(top.YellowColumns(0).empty());
  EXPECT_GT(frame->zoom, 2.0 * 1.5);

  // The fit follows the window; a zoom button leaves it.
  ASSERT_TRUE(Resize(749, 668));
  EXPECT_LE(frame->WxStaticBitmap1->GetSize().x, 535);
  EXPECT_TRUE(frame->WxStaticBitmap1->GetSize().x >= 534 ||
              frame->WxStaticBitmap1->GetSize().y >= 524);
  wxCommandEvent click;
  frame->WxButton2Click(click);
  EXPECT_FALSE(frame->fit_zoom);
  EXPECT_EQ(frame->zoom, 1.5);
}

TEST_F(WindowSizeTest, SizeAndPlaceComeBackAtTheNextStart) {
  frame->SetSize(40, 30, 1000, 800);
  ASSERT_TRUE(WaitUntil([&] { return frame->GetRect() == wxRect(40, 30, 1000, 800); }));
  CloseAndStartAgain();
  EXPECT_EQ(frame->GetRect(), wxRect(40, 30, 1000, 800));
  {
    wxFileConfig config(wxEmptyString, wxEmptyString, wxString::FromUTF8(ConfigFile()));
    EXPECT_EQ(config.ReadLong(wxT("/Window/Width"), 0), 1000);
    EXPECT_FALSE(config.ReadBool(wxT("/Window/Maximized"), true));
  }
  // The controls are placed for the restored size.
  EXPECT_EQ(frame->WxScrolledWindow1->GetSize(), wxSize(535 + 1000 - 749, 525 + 800 - 668));
}

// A place remembered on a display no longer there, or a size beyond the screen, is brought back
// onto the screen.
TEST_F(WindowSizeTest, ARememberedPlaceOffTheScreenComesBackOnIt) {
  const wxRect screen = wxDisplay(0u).GetClientArea();
  const struct {
    const char* what;
    wxRect saved;
    wxRect placed;
  } cases[] = {
      {"beyond the right and bottom edges", wxRect(5000, 4000, 800, 700),
       wxRect(screen.GetRight() + 1 - 800, screen.GetBottom() + 1 - 700, 800, 700)},
      {"larger than the screen", wxRect(-300, -300, 9000, 9000), screen},
      {"smaller than the smallest size", wxRect(10, 20, 100, 100), wxRect(10, 20, 749, 668)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame->Destroy();
    SettleEvents();
    {
      wxFileConfig config(wxEmptyString, wxEmptyString, wxString::FromUTF8(ConfigFile()));
      config.Write(wxT("/Window/X"), c.saved.x);
      config.Write(wxT("/Window/Y"), c.saved.y);
      config.Write(wxT("/Window/Width"), c.saved.width);
      config.Write(wxT("/Window/Height"), c.saved.height);
    }
    MainFrmTest::SetUp();
    ASSERT_TRUE(WaitUntil([&] { return frame->GetRect() == c.placed; }))
        << frame->GetRect().x << "," << frame->GetRect().y << " " << frame->GetRect().width << "x"
        << frame->GetRect().height;
  }
}

}  // namespace
