#include <wx/dnd.h>

#include "app/MainFrm.h"

namespace {

// Files dropped anywhere on the frame: the first is opened once the drop itself has finished, so
// that the question about unsaved marks and the open's dialogs do not run inside the toolkit's drag
// and drop.
class VolumeDropTarget : public wxFileDropTarget {
 public:
  explicit VolumeDropTarget(MainFrm* frame) : frame_(frame) {}

  bool OnDropFiles(wxCoord WXUNUSED(x), wxCoord WXUNUSED(y), const wxArrayString& files) override {
    if (files.empty()) return false;
    const wxString path = files[0];
    MainFrm* frame = frame_;
    frame->CallAfter([frame, path] {
      // Like every other open, it first asks about marks not saved yet.
      if (frame->MayOpenAnotherVolume()) frame->OpenVolumePath(path);
    });
    return true;
  }

 private:
  MainFrm* frame_;
};

}  // namespace

void MainFrm::AcceptDroppedVolumes() {
  SetDropTarget(new VolumeDropTarget(this));
}
