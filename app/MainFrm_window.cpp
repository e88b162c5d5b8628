// The window for long sessions: it may be resized and maximised, the slice view takes the room,
// "Fit" scales the slice to the view, and the window's size and place are remembered.
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/MainFrm.h"
#include "marking/volume/line_picture.h"
#include "marking/window/window_place.h"

namespace {

// The file that remembers the window, opened for reading and writing; null when there is no
// user folder to keep it in.
std::unique_ptr<wxFileConfig> OpenWindowConfig() {
  const std::string path = WindowConfigFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (path.empty()) return nullptr;
  const wxFileName file(wxString::FromUTF8(path));
  wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  return std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, file.GetFullPath(),
                                        wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}

const wxChar kX[] = wxT("/Window/X");
const wxChar kY[] = wxT("/Window/Y");
const wxChar kWidth[] = wxT("/Window/Width");
const wxChar kHeight[] = wxT("/Window/Height");
const wxChar kMaximized[] = wxT("/Window/Maximized");

}  // namespace

void MainFrm::KeepControlPlaces() {
  for (wxWindow* child : GetChildren()) {
    if (child->IsTopLevel() || child == WxToolBar1 || child == WxStatusBar1 ||
        child == WxScrolledWindow1 || child == LogMemo) {
      continue;
    }
    right_column_.emplace_back(child, child->GetPosition());
  }
  log_place_ = LogMemo->GetRect();
  normal_place_ = GetRect();
}

void MainFrm::ArrangeForSize() {
  if (right_column_.empty()) return;  // still being built
  const wxSize outer = GetSize();
  const FrameGrowth growth = GrowthOf(outer.x, outer.y);
  for (const auto& [control, place] : right_column_) {
    control->Move(place.x + growth.dx, place.y);
  }
  WxScrolledWindow1->SetSize(kViewWidth + growth.dx, kViewHeight + growth.dy);
  LogMemo->SetSize(log_place_.x + growth.dx, log_place_.y, log_place_.width,
                   log_place_.height + growth.dy);
}

void MainFrm::OnSize(wxSizeEvent& event) {
  ArrangeForSize();
  if (loaded) {
    if (fit_zoom) ScaleActiveSlice();
    UpdateLine();  // centred in the view as it is now
  }
  KeepNormalPlace();
  event.Skip();
}

void MainFrm::OnMove(wxMoveEvent& event) {
  KeepNormalPlace();
  event.Skip();
}

// A maximised window comes back maximised over the size it had before.
void MainFrm::KeepNormalPlace() {
  if (right_column_.empty() || IsMaximized() || IsIconized()) return;
  normal_place_ = GetRect();
}

void MainFrm::FitButtonClick(wxCommandEvent& WXUNUSED(event)) {
  fit_zoom = true;
  ChangeActiveSlice(active_slice);
  SetFocus();
}

void MainFrm::RestoreWindowPlace() {
  wxLogNull quiet;  // a config file that cannot be read is as good as none
  const std::unique_ptr<wxFileConfig> config = OpenWindowConfig();
  WindowRect saved;
  if (!config || !config->Read(kX, &saved.x) || !config->Read(kY, &saved.y) ||
      !config->Read(kWidth, &saved.width) || !config->Read(kHeight, &saved.height)) {
    return;
  }
  int display = wxDisplay::GetFromPoint(
      wxPoint(saved.x + saved.width / 2, saved.y + saved.height / 2));
  if (display == wxNOT_FOUND) display = 0;
  const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
  const WindowRect placed =
      PlaceOnDisplay(saved, WindowRect{area.x, area.y, area.width, area.height});
  SetSize(placed.x, placed.y, placed.width, placed.height);
  if (config->ReadBool(kMaximized, false)) Maximize();
}

void MainFrm::SaveWindowPlace() {
  wxLogNull quiet;  // losing the window's place is no reason to hold the user up
  const std::unique_ptr<wxFileConfig> config = OpenWindowConfig();
  if (!config) return;
  KeepNormalPlace();
  config->Write(kX, normal_place_.x);
  config->Write(kY, normal_place_.y);
  config->Write(kWidth, normal_place_.width);
  config->Write(kHeight, normal_place_.height);
  config->Write(kMaximized, IsMaximized());
  config->Flush();
}
