// Controls GTK can draw whole: each spin control of the main window steps with real clicks on its
// - and + buttons and with the arrow keys in its text, the range dialog's spin control has room
// for its buttons, and the orientation question shows all its choices without scrolling.
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include "app/OrientationDialog.h"
#include "loaded_volume_fixture.h"

namespace {

class SpinControlsTest : public LoadedVolumeTest {
 protected:
  void SetUp() override {
    LoadedVolumeTest::SetUp();
    OpenDefaultVolume();
    ASSERT_TRUE(FocusTopLevel("Dorvane"));
  }

  void ClickAt(wxPoint screen) {
    simulator_.MouseMove(screen);
    wxYield();
    simulator_.MouseClick();
    SettleEvents();
  }

  // GTK puts the - and + buttons at the control's right end, each a square of its height.
  static wxPoint ButtonCentre(const wxSpinCtrl* spin, int squares_from_right) {
    const wxRect r = spin->GetScreenRect();
    const int side = r.height;
    return wxPoint(r.GetRight() - side * squares_from_right + side / 2, r.y + r.height / 2);
  }
  static wxPoint PlusButton(const wxSpinCtrl* spin) { return ButtonCentre(spin, 1); }
  static wxPoint MinusButton(const wxSpinCtrl* spin) { return ButtonCentre(spin, 2); }
  static wxPoint TextField(const wxSpinCtrl* spin) {
    const wxRect r = spin->GetScreenRect();
    return wxPoint(r.x + 15, r.y + r.height / 2);
  }

  wxUIActionSimulator simulator_;
};

TEST_F(SpinControlsTest, EachStepsWithItsButtonsAndTheArrowKeys) {
  const struct {
    const char* what;
    wxSpinCtrl* spin;
  } rows[] = {
      {"slice number", frame->WxSpinCtrl1},
      {"contrast", frame->ContrastSpin},
      {"brightness", frame->BrightSpin},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    wxSpinCtrl* spin = row.spin;
    const int start = spin->GetValue();
    ASSERT_LT(start, spin->GetMax());
    const auto reaches = [spin](int value) {
      return WaitUntil([spin, value] { return spin->GetValue() == value; }, 5.0);
    };

    ClickAt(PlusButton(spin));
    EXPECT_TRUE(reaches(start + 1)) << "the + button did not step up; value " << spin->GetValue();
    ClickAt(MinusButton(spin));
    EXPECT_TRUE(reaches(start)) << "the - button did not step down; value " << spin->GetValue();

    // Each step hands the focus back to the picture for the marking keys, so each arrow key
    // goes to a field the user has just clicked into.
    ClickAt(TextField(spin));
    simulator_.Char(WXK_UP);
    EXPECT_TRUE(reaches(start + 1)) << "Up did not step up; value " << spin->GetValue();
    ClickAt(TextField(spin));
    simulator_.Char(WXK_DOWN);
    EXPECT_TRUE(reaches(start)) << "Down did not step down; value " << spin->GetValue();
  }
}

TEST_F(SpinControlsTest, SliceNumberStepsMoveTheActiveSlicesLine) {
  const int start = frame->lines[frame->active_slice].slice;
  ClickAt(PlusButton(frame->WxSpinCtrl1));
  EXPECT_TRUE(WaitUntil([&] { return frame->lines[frame->active_slice].slice == start + 1; }));
}

TEST_F(SpinControlsTest, RangeDialogsSpinHasRoomForItsButtons) {
  BasicDialog dialog(frame, wxID_ANY);
  const wxSpinCtrl* spin = dialog.SlicesSpin;
  EXPECT_GE(spin->GetSize().x, spin->GetBestSize().x);
  EXPECT_GE(spin->GetSize().y, spin->GetBestSize().y);
  // The label's text as drawn: its own font applies once it is shown.
  dialog.Show();
  SettleEvents();
  dialog.SlicesLabel->InvalidateBestSize();
  const wxRect label(dialog.SlicesLabel->GetPosition(), dialog.SlicesLabel->GetBestSize());
  EXPECT_FALSE(label.Intersects(spin->GetRect()));
  EXPECT_TRUE(wxRect(dialog.GetClientSize()).Contains(spin->GetRect()));
  dialog.Hide();
}

TEST_F(MainFrmTest, OrientationQuestionShowsEveryChoiceWithoutScrolling) {
  OrientationDialog dialog(frame, Orientation::kCoronal);
  EXPECT_EQ(dialog.GetTitle(), wxT("Step"));
  EXPECT_EQ(dialog.GetOrientation(), Orientation::kCoronal);
  wxListBox* list = nullptr;
  for (wxWindow* child : dialog.GetChildren()) {
    if (auto* box = dynamic_cast<wxListBox*>(child)) list = box;
  }
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 3u);
  dialog.Show();
  ASSERT_TRUE(WaitUntil([&] { return list->GetCountPerPage() > 0; }));
  SettleEvents();
  EXPECT_GE(list->GetCountPerPage(), 3);
  EXPECT_EQ(list->GetTopItem(), 0);
  dialog.Hide();
}

}  // namespace
