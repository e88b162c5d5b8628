// The marking aids: the fitted plane's line, the automatic proposal and the mouse. Each acts only
// when the user asks for it; the keys keep working throughout.
#include <wx/utils.h>

#include "app/MainFrm.h"
#include "app/MarkingGlobals.h"
#include "marking/lines/proposal_samples.h"
#include "marking/lines/proposed_lines.h"
#include "imagecore/msp_proposal.h"

void MainFrm::TogglePlane() {
  show_plane = !show_plane;
  if (PlaneCheckBox != nullptr) PlaneCheckBox->SetValue(show_plane);
  UpdateLine();
}

void MainFrm::PlaneCheckBoxClick(wxCommandEvent& WXUNUSED(event)) {
  show_plane = PlaneCheckBox->GetValue();
  UpdateLine();
  SetFocus();
}

void MainFrm::ProposeMidline() {
  if (!loaded) return;
  // The proposal reads the volume as stored, as the command line's propose does; the lines are
  // placed through its slice axes.
  const VolumeSamples samples = ProposalSamples(*scn);
  MidPlaneProposal proposal;
  bool placed;
  {
    wxBusyCursor busy;
    placed = ProposeLines(samples, scn->axes, lines, number_of_slices, &proposal);
  }
  const ProposalNotice notice = DescribeProposal(samples, proposal, placed, number_of_slices);
  WxStatusBar1->SetStatusText(wxString::FromUTF8(notice.status), 0);
  LogMemo->AppendText(wxString::FromUTF8(notice.log));
  if (placed) UpdateLine();
  RecordMarks();
}

void MainFrm::ProposeToolClick(wxCommandEvent& WXUNUSED(event)) {
  ProposeMidline();
  SetFocus();
}

void MainFrm::ListenToPictureMouse(wxWindow* window) {
  window->Bind(wxEVT_LEFT_DOWN, &MainFrm::PictureMouse, this);
  window->Bind(wxEVT_LEFT_UP, &MainFrm::PictureMouse, this);
  window->Bind(wxEVT_MOTION, &MainFrm::PictureMouse, this);
  window->Bind(wxEVT_MOUSEWHEEL, &MainFrm::PictureMouse, this);
  window->Bind(wxEVT_MOUSE_CAPTURE_LOST, &MainFrm::PictureCaptureLost, this);
}

void MainFrm::PictureMouse(wxMouseEvent& event) {
  if (!loaded || WxStaticBitmap1 == nullptr) {
    event.Skip();
    return;
  }
  wxWindow* source = static_cast<wxWindow*>(event.GetEventObject());
  // The picture's own pixel under the pointer, whichever window reported it.
  const wxPoint on_picture =
      WxStaticBitmap1->ScreenToClient(source->ClientToScreen(event.GetPosition()));
  const wxSize picture = WxStaticBitmap1->GetSize();
  const bool over_picture = on_picture.x >= 0 && on_picture.y >= 0 && on_picture.x < picture.x &&
                            on_picture.y < picture.y;

  if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
    if (!over_picture || event.GetWheelRotation() == 0) return;
    // Away from the user: the previous slice, as Left; towards: the next, as Right.
    const int target = active_slice + (event.GetWheelRotation() > 0 ? -1 : 1);
    if (target >= 0 && target < number_of_slices) ChangeActiveSlice(target);
    SetFocus();
    return;
  }
  if (event.LeftDown()) {
    // The end point is within reach a few pixels beyond the picture's edge too.
    dragged_end = GrabEndPoint(lines[active_slice], zoom, on_picture.x, on_picture.y);
    if (dragged_end != GrabbedEnd::kNone && drag_capture == nullptr) {
      drag_capture = source;
      drag_capture->CaptureMouse();
    }
    SetFocus();
    return;
  }
  if (dragged_end == GrabbedEnd::kNone) {
    event.Skip();
    return;
  }
  if (event.Dragging() || event.LeftUp()) {
    if (DragEndPoint(&lines[active_slice], dragged_end, zoom, on_picture.x,
                     slice_images[active_slice]->ncols)) {
      UpdateLine();
    }
  }
  if (event.LeftUp()) EndDrag();
}

void MainFrm::EndDrag() {
  dragged_end = GrabbedEnd::kNone;
  wxWindow* holder = drag_capture;
  drag_capture = nullptr;
  if (holder != nullptr && holder->HasCapture()) holder->ReleaseMouse();
  RecordMarks();  // the whole drag is one step
  SetFocus();
}

void MainFrm::PictureCaptureLost(wxMouseCaptureLostEvent& WXUNUSED(event)) {
  // The toolkit took the mouse away (another window grabbed it): the drag ends where it was.
  dragged_end = GrabbedEnd::kNone;
  drag_capture = nullptr;
  RecordMarks();
}
