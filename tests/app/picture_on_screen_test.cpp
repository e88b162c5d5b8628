// What the user sees is the screen, not the bitmap handed to the view: GTK dims a disabled
// picture control, so the slice must reach the screen exactly as drawn, grey g as (g, g, g) and
// the line as (255, 255, 0), at every zoom.
#include <wx/button.h>

#include "marking_keys_fixture.h"
#include "screen_grab.h"

namespace {

using PictureOnScreenTest = MarkingKeysTest;

TEST_F(PictureOnScreenTest, SliceAndLineReachTheScreenAtFullBrightnessAtTwoZooms) {
  OpenDefaultVolume();
  for (wxButton* zoom_button : {frame->WxButton1, frame->WxButton3}) {
    SCOPED_TRACE(zoom_button->GetLabel());
    simulator.MouseMove(zoom_button->GetScreenRect().GetPosition() + wxPoint(5, 5));
    simulator.MouseClick();
    const double want_zoom = zoom_button == frame->WxButton1 ? 1.0 : 2.0;
    ASSERT_TRUE(WaitUntil([&] { return frame->zoom == want_zoom; }));
    wxYield();
    wxMilliSleep(100);
    wxYield();
    const wxImage picture = Shown();
    wxString first;
    EXPECT_EQ(ScreenMismatches(frame->WxStaticBitmap1, picture, frame->WxScrolledWindow1, &first),
              0)
        << first.utf8_str();
    // The line itself is on screen in full yellow.
    const ScreenGrab top_row(wxRect(frame->WxStaticBitmap1->GetScreenPosition(),
                                    wxSize(picture.GetWidth(), 1))
                                 .Intersect(frame->WxScrolledWindow1->GetScreenRect()));
    EXPECT_FALSE(top_row.ColumnsOf(0, 255, 255, 0).empty());
  }
}

}  // namespace
