// The window commands: the welcome box at start-up, "&Help", the about box, closing and "E&xit".
#include <wx/app.h>
#include <wx/frame.h>

#include <cstdlib>

#include "main_frame_fixture.h"

namespace {

int MenuItemId(MainFrm* frame, const char* menu, const char* item) {
  return frame->GetMenuBar()->FindMenuItem(menu, item);
}

}  // namespace

TEST(MainFrmStartUp, WelcomeBoxOpensOverTheShownFocusedFrame) {
  MainFrm* frame = nullptr;
  bool checked = false;
  auto frame_is_ready_under_the_box = [&checked](wxMessageDialog* dlg) {
    MainFrm* parent = dynamic_cast<MainFrm*>(dlg->GetParent());
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(parent->IsShown());
    // The frame asked for the focus; under GTK it passes it on to one of its controls.
    wxWindow* focus = wxWindow::FindFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(wxGetTopLevelParent(focus), parent);
    EXPECT_EQ(parent->loaded, 0);
    checked = true;
  };
  wxTEST_DIALOG(frame = new MainFrm(nullptr),
                ExpectMessageBox(kWelcomeCaption, kInstructions, wxOK | wxICON_INFORMATION,
                                 frame_is_ready_under_the_box));
  EXPECT_TRUE(checked);
  frame->Destroy();
  SettleEvents();
}

TEST_F(MainFrmTest, HelpShowsTheWelcomeBoxAgain) {
  const int help = MenuItemId(frame, "Help", "Help");
  ASSERT_NE(help, wxNOT_FOUND);
  wxTEST_DIALOG(EXPECT_TRUE(frame->ProcessCommand(help)),
                ExpectMessageBox(kWelcomeCaption, kInstructions, wxOK | wxICON_INFORMATION));
}

TEST_F(MainFrmTest, AboutBoxNamesTheAuthorsAndAContact) {
  const int about = MenuItemId(frame, "Help", "About Dorvane");
  ASSERT_NE(about, wxNOT_FOUND);
  auto three_lines = [](wxMessageDialog* dlg) {
    const wxArrayString lines = wxSplit(dlg->GetMessage(), '\n', '\0');
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Author:");
    EXPECT_FALSE(lines[1].empty());
    EXPECT_TRUE(lines[2].StartsWith("(") && lines[2].EndsWith(")")) << lines[2];
  };
  wxTEST_DIALOG(
      EXPECT_TRUE(frame->ProcessCommand(about)),
      ExpectMessageBox(wxT("About"),
                       wxT("Author:\nDorvane developers\n(dorvane-devel@lists.dorvane.org)"),
                       wxOK | wxICON_INFORMATION, three_lines));
}

TEST_F(MainFrmTest, ClosingDestroysTheFrameWithoutAQuestion) {
  // With nothing unsaved (here nothing loaded) the window goes without a question.
  // Under GTK the file dialog has no parent, so the window tree does not take it along.
  bool file_dialog_destroyed = false;
  frame->WxOpenFileDialog1->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
    file_dialog_destroyed = true;
    event.Skip();
  });
  {
    // With no dialog expected, any box shown fails the test.
    GuiTestModalHook no_box_expected(__FILE__, __LINE__, __func__);
    EXPECT_TRUE(frame->Close());
  }
  SettleEvents();
  EXPECT_TRUE(wxTopLevelWindows.empty());
  EXPECT_TRUE(file_dialog_destroyed);
}

TEST_F(MainFrmTest, ActivationIsConsumedByTheFrame) {
  wxActivateEvent activate(wxEVT_ACTIVATE, true, frame->GetId());
  activate.SetEventObject(frame);
  EXPECT_TRUE(frame->GetEventHandler()->ProcessEvent(activate));
  EXPECT_FALSE(activate.GetSkipped());
}

using MainFrmDeathTest = MainFrmTest;

TEST_F(MainFrmDeathTest, ExitEndsTheProcessWithStatusZeroAndNoCloseEvent) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int exit_item = MenuItemId(frame, "File", "Exit");
  ASSERT_NE(exit_item, wxNOT_FOUND);
  EXPECT_EXIT(
      {
        // A close event would end the process with another status.
        frame->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent&) { std::_Exit(3); });
        frame->ProcessCommand(exit_item);
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "");
}
