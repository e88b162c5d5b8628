#pragma once
// The one main window: a frame with the slice view on the left, the marking controls on the
// right, a menu bar, a tool bar and a status bar. Every control is created by CreateGUIControls
// at an absolute position for the window's smallest size and belongs to the frame's window tree,
// which destroys it; the frame only keeps plain pointers. A larger window gives the room to the
// view (MainFrm_window.cpp).
//
// The members are split over files by job: MainFrm.cpp builds the window, MainFrm_events.cpp
// holds the event table, MainFrm_commands.cpp the window commands (close, exit, help, about),
// MainFrm_keyhook.cpp routes the marking keys to OnChar, MainFrm_keys.cpp is OnChar itself.
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/StudyWindow.h"
#include "marking/lines/line_drag.h"
#include "marking/lines/marking_history.h"
#include "marking/open/volume_for_marking.h"
#include "marking/volume/marked_volume.h"
#include "marking/files/safe_file_write.h"
#include "marking/volume/slice_line.h"
#include "marking/lines/unsaved_marks.h"
#include "marking/study/marking_lock.h"
#include "marking/study/study_session.h"
#include "imagecore/read_status.h"
#include "imagecore/scene.h"

class MainFrm : public wxFrame {
 public:
  // Builds and shows the frame, gives it the keyboard focus, then shows the modal welcome box;
  // returns once the user has dismissed it.
  MainFrm(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxT("Dorvane"),
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
          long style = wxDEFAULT_FRAME_STYLE);
  ~MainFrm() override;

  // Identifiers of the controls, tools and menu items; the event table binds by them.
  enum {
    ID_WXSTATICTEXT5 = 1001,
    ID_WXSPINCTRL1,
    ID_BRIGHTSPIN,
    ID_CONTRASTSPIN,
    ID_WXSTATICTEXT4,
    ID_WXSTATICTEXT3,
    ID_SAVEBUTTON,
    ID_WXBUTTON3,
    ID_WXBUTTON2,
    ID_WXBUTTON1,
    ID_WXSTATICTEXT1,
    ID_WXSTATICBOX1,
    ID_PREVBUTTON,
    ID_NEXTBUTTON,
    ID_MNU_FILE,
    ID_MNU_LOADVOLUME,
    ID_MNU_OPENDICOMFOLDER,
    ID_MNU_SAVEMSP,
    ID_MNU_EXIT,
    ID_MNU_HELP_MENU,
    ID_MNU_HELP,
    ID_MNU_ABOUTDORVANE,
    ID_WXSTATICTEXT2,
    ID_LOGMEMO,
    ID_SLICENUMTEXT,
    ID_WXTOOLBUTTON1,
    ID_WXTOOLBUTTON2,
    ID_WXTOOLBAR1,
    ID_WXSTATUSBAR1,
    ID_PLANECHECKBOX,
    ID_PROPOSETOOL,
    ID_MNU_UNDO,
    ID_MNU_REDO,
    ID_FITBUTTON,
    ID_MNU_OPENSTUDY,
    ID_MNU_EXPORTALIGNED,
  };

  void CreateGUIControls();

  // Window commands.
  void OnClose(wxCloseEvent& event);
  void MainFrmActivate(wxActivateEvent& event);
  void ExitClick(wxCommandEvent& event);
  void OnHelp(wxCommandEvent& event);
  void About2Click(wxCommandEvent& event);

  // The marking keys. Under GTK the frame passes its focus on to a child, so its own character
  // events never see real key presses; OnCharHook catches them first and hands the marking keys
  // to OnChar as character events of the frame.
  void OnChar(wxKeyEvent& event);
  void OnCharHook(wxKeyEvent& event);
  // "Give the frame the focus" puts it on the slice view, where no control takes the keys.
  void SetFocus() override;

  // Opening a volume (MainFrm_open.cpp, MainFrm_loading.cpp).
  void OpenClick(wxCommandEvent& event);
  // Releases the volume on screen and opens the one at `path` for marking: the file chosen in
  // the dialog, given on the command line or dropped on the window.
  void OpenVolumePath(const wxString& path);
  // A DICOM series by its folder, and the choice among a folder's series (MainFrm_dicom.cpp):
  // the path to open (a file of the chosen series), `path` itself when there is nothing to
  // choose, or "" when the user cancelled.
  void OpenDicomFolderClick(wxCommandEvent& event);
  wxString ChooseDicomSeries(const wxString& path);
  // Files dropped on the window: the first is opened as OpenVolumePath opens it (MainFrm_drop.cpp).
  void AcceptDroppedVolumes();
  // Reads the volume at `path` (UTF-8) for marking into *opened (see ReadVolumeForMarking) and
  // logs what was loaded with its header's notes; false, after a message box, for a file of no
  // kind Dorvane reads or one it cannot read.
  bool LoadVolume(const char* path, OpenedVolume* opened);

  // The slice set and its display (MainFrm_display.cpp).
  void FillSlicesVector();
  void ChangeActiveSlice(int i);
  void UpdateLine();
  void NextButtonClick1(wxCommandEvent& event);
  void PrevButtonClick(wxCommandEvent& event);
  void WxButton1Click(wxCommandEvent& event);
  void WxButton2Click(wxCommandEvent& event);
  void WxButton3Click(wxCommandEvent& event);
  void ContrastSpinUpdated(wxSpinEvent& event);
  void BrightSpinUpdated(wxSpinEvent& event);
  void WxSpinCtrl1Updated(wxSpinEvent& event);
  // "Fit": the slice scaled to fill the view, also as the view grows or shrinks.
  void FitButtonClick(wxCommandEvent& event);

  // The window's size and place (MainFrm_window.cpp). The right column keeps its width and moves
  // with the window's right edge, the view takes the rest, the log grows downward.
  void OnSize(wxSizeEvent& event);
  void OnMove(wxMoveEvent& event);
  // Puts the window where it was left last time, kept on the display; nothing remembered, it
  // stays as built.
  void RestoreWindowPlace();
  // Remembers the window's size and place (its size before maximising, and whether it is
  // maximised) for the next start.
  void SaveWindowPlace();

  // The point file (MainFrm_save.cpp).
  void SaveMSP();
  // SaveMSP with its result: true when the point file was written (and reported).
  bool WriteMarks();
  void SaveButtonClick1(wxCommandEvent& event);
  void WxToolButton2Click(wxCommandEvent& event);

  // "Export Aligned Volume..." (MainFrm_align.cpp): from the saved marks (asking to save unsaved
  // ones first), the tilt correction's three files beside the volume or where the user chooses.
  // True when they were written (and reported).
  void ExportAlignedClick(wxCommandEvent& event);
  bool ExportAlignedVolume();
  // Asks where the files go: *prefix beside the volume, or chosen; false when cancelled.
  bool AskAlignmentPrefix(std::string* prefix);

  // Marking aids (MainFrm_aids.cpp): the fitted plane's line, the automatic proposal, the mouse.
  // None acts unless asked for.
  // Shows or hides the fitted plane's line (P, the check box), keeping the check box in step.
  void TogglePlane();
  void PlaneCheckBoxClick(wxCommandEvent& event);
  // Moves every slice's line onto the automatic proposal for the loaded volume (G, the tool).
  void ProposeMidline();
  void ProposeToolClick(wxCommandEvent& event);
  // A press near an end point and a drag move it along its row; the wheel changes the slice.
  void PictureMouse(wxMouseEvent& event);
  void PictureCaptureLost(wxMouseCaptureLostEvent& event);
  // Ends a drag: lets the mouse go and gives the keys back their focus.
  void EndDrag();
  // Sends the mouse events of `window` (the view or the picture in it) to PictureMouse.
  void ListenToPictureMouse(wxWindow* window);

  // Resuming (MainFrm_resume.cpp): when the volume just read has a point file beside it, asks
  // whether to show the saved marks; on Yes, and when the file fits the volume, takes the slices,
  // their y and end points from it and returns true. A file that does not fit is refused with its
  // reason, and the open goes on as if there were none.
  bool ResumeSavedMarks();

  // A study (MainFrm_study.cpp, StudyWindow.cpp). While one is open, the marks of its volumes are
  // saved to, and resumed from, the rater's derivatives folder only.
  // "Open &Study...": a folder chooser, then OpenStudy.
  void OpenStudyClick(wxCommandEvent& event);
  // Opens the study at `folder` for `rater` (asked, or taken from the user's configuration, when
  // empty), its marks under `out_dir` when given. Says why in a box and returns false when it
  // cannot be opened: no folder, no rater, marks that cannot be written, no volume.
  bool OpenStudy(const wxString& folder, const wxString& rater, const wxString& out_dir);
  // Opens the study's volume `index`, asking first about unsaved marks (the list's double-click
  // and Return).
  void OpenStudyVolume(int index);
  // N: the study's next volume not yet marked, asking first about unsaved marks as L does.
  void OpenNextUnmarked();
  // Ends the study once unsaved marks are saved or discarded; false when the user stays.
  bool CloseStudy();
  // Reads the study's states again from disk and shows any that changed (the study window's
  // timer, and N before it chooses).
  void RereadStudyMarks();
  // Where the loaded volume's point file goes and is looked for: the rater's derivatives folder
  // for a volume of the open study, else beside the volume; "" while no volume is open. Every
  // route of the window (save, resume, the unsaved-marks question) asks here, from the reference
  // the open handed over (marks_place.h's rule), so no DICOM header is read again.
  std::string MarksFile() const;

  std::unique_ptr<StudySession> study;  // the open study, or none
  wxWeakRef<StudyWindow> study_window;  // its list; null once that window is gone

  // Marking state. `scn` and the range live in app/MarkingGlobals.h.
  int loaded;                                  // 1 while a volume is ready for marking
  int robust_max;                              // reference intensity of the contrast window
  SliceLine lines[kMaxMarkedSlices];           // the line marked on each slice
  Image* slice_images[kMaxMarkedSlices];       // the slices, stretched to 0..255; owned
  Image* zoomed_image;                         // the active slice at `zoom`; owned
  int active_slice;                            // index of the slice on screen
  double zoom;                                 // 1.0, 1.5, 2.0, or what fits the view
  bool fit_zoom = false;                       // "Fit" chosen: the zoom follows the view's size
  wxString volume_path;                        // the file chosen last
  VolumeReference volume_reference;            // what the open learned of it, while it is open
  bool header_orientation = false;             // the volume's header said where its axes point
  bool show_plane = false;                     // the fitted plane's line is drawn
  // L, R, A and P beside the picture's left, right, top and bottom edges, shown while the
  // header's orientation is known (MainFrm_letters.cpp); created with the first picture.
  wxStaticText* orientation_letters[4] = {};
  GrabbedEnd dragged_end = GrabbedEnd::kNone;  // the end point the mouse is moving
  wxWindow* drag_capture = nullptr;            // the window holding the mouse during that drag

  // Unsaved marks (MainFrm_unsaved.cpp): true while a volume is loaded and its lines differ from
  // those last saved or, before the first save, from those the open placed.
  bool HasUnsavedMarks() const;
  // Undo and redo (MainFrm_undo.cpp). Every change of the marks ends with RecordMarks, which
  // makes it one step of the history (a drag records once, at its release); Ctrl+Z, Ctrl+Y,
  // Ctrl+Shift+Z and the Edit menu walk it, showing the slice of the change.
  void RecordMarks();
  void UndoMarks();
  void RedoMarks();
  void UndoClick(wxCommandEvent& event);
  void RedoClick(wxCommandEvent& event);
  // The Edit menu, between File and Help; its items are enabled while there is something to undo
  // or redo (ShowUndoState).
  void AddEditMenu();
  void ShowUndoState();
  // Starts the history of a volume just opened: the placed lines, and the resumed ones as a step
  // after them when the open showed a point file's marks.
  void StartHistory(bool resumed);

  // Recovery (MainFrm_recovery.cpp). Every change of the marks (RecordMarks, an undo or a redo)
  // starts a short timer; when it fires, unsaved marks are kept in the user's state folder
  // (recovery_file.h), and marks no longer unsaved remove that file, as a save and a Discard do.
  void KeepMarksSoon();
  // Keeps the marks (or removes the kept ones) at once; nothing while no volume is loaded or it is
  // read-only.
  void KeepMarksNow();
  void KeepTimerFired(wxTimerEvent& event);
  // Removes the kept marks of the volume on screen: saved or discarded, they are not needed.
  void ForgetKeptMarks();
  // When the volume just read has kept marks newer than its point file: said and set aside when
  // they do not fit it any more; else a box asks whether to restore them, and on Yes they replace
  // the lines (unsaved: the question about unsaved marks asks before they are lost) and true is
  // returned; No removes them.
  bool RestoreKeptMarks();
  // The kept marks' file of the volume on screen (its absolute path and MarksFile).
  std::string KeptMarksFile() const;

  // The lock of a study volume (MainFrm_lock.cpp): a window marking a study volume holds it in
  // the rater's folder; a second window of the same rater says who holds it and since when, and
  // opens the volume read-only or not at all (false). Outside a study there is no lock.
  bool TakeStudyLock();
  void ReleaseStudyLock();
  bool read_only = false;  // the volume on screen is held by another window: no save, nothing kept

  // Places the orientation letters around the picture of w x h at `pos` in the view, or hides
  // them when the volume's orientation did not come from its header.
  void PlaceOrientationLetters(int x, int y, int w, int h);
  // Called once an open has placed the lines: they count as saved, and the point file as it
  // stands now is the one the first save may replace.
  void MarksPlaced();
  // Asks whether to save unsaved marks before they are thrown away; `before` ends the question
  // ("before closing Dorvane" asks "Save them before closing Dorvane?"). True when the way out
  // may go on (nothing unsaved, saved, or discarded); false on Cancel, Escape or a failed save.
  bool MayDiscardMarks(const wxString& before);
  // MayDiscardMarks for an open of another volume (the open command and a dropped file).
  bool MayOpenAnotherVolume();

  wxScrolledWindow* WxScrolledWindow1;
  wxStaticBitmap* WxStaticBitmap1;  // the slice view, created when the first slice is shown
  wxStaticText* WxStaticText5;
  wxSpinCtrl* WxSpinCtrl1;
  wxSpinCtrl* BrightSpin;
  wxSpinCtrl* ContrastSpin;
  wxStaticText* WxStaticText4;
  wxStaticText* WxStaticText3;
  wxButton* SaveButton;
  wxButton* WxButton3;
  wxButton* WxButton2;
  wxButton* WxButton1;
  wxStaticText* WxStaticText1;
  wxStaticBox* WxStaticBox1;
  wxBitmapButton* PrevButton;
  wxBitmapButton* NextButton;
  wxMenuBar* WxMenuBar1;
  wxFileDialog* WxOpenFileDialog1;
  wxStaticText* WxStaticText2;
  wxTextCtrl* LogMemo;
  wxStaticText* SliceNumText;
  wxToolBar* WxToolBar1;
  wxStatusBar* WxStatusBar1;
  wxCheckBox* PlaneCheckBox;
  wxButton* FitButton = nullptr;

 private:
  // Sets the volume's marking runs: those the header gives when it gives the orientation, else
  // those of the user's answer to the orientation question; false when cancelled.
  bool ChooseMarkingAxes(const OpenedVolume& opened);
  // Study steps (MainFrm_study.cpp).
  wxString AskRater(const wxString& root, const wxString& given);
  bool ChooseWritableRaterFolder(StudyPlace* place);
  void EndStudy();
  void OpenStudyVolumeAt(int index);
  bool StudyHoldsLoadedVolume() const;
  // Before a save: the folders of a study's point file; false after a box when they cannot be made.
  bool PrepareMarksFolder(const std::string& point_file);
  // After a save in a study: the sidecar (and the dataset description); false after a box.
  bool RecordStudySave(const std::string& point_file);
  // Before saved marks of a study are offered: a box when the volume changed since they were saved.
  void TellVolumeChange(const std::string& point_file);
  // Asks whether to replace a point file that someone else changed since this window saw it.
  bool ConfirmOverwrite(const wxString& point_file);

  SavedMarks saved_marks;        // the lines as last saved or placed
  MarkingHistory history;        // the marks' changes since the open, for undo and redo
  FileIdentity point_file_seen;  // the point file as this window last saw it (or its absence)

  // The usage instructions, shown at start-up and by "&Help".
  void ShowInstructions();
  // Releases the volume and its slices, loaded or left by an open that stopped half-way.
  void ReleaseVolume();
  void SetZoom(double factor);
  // Rebuilds the slices after a contrast, brightness or slice-number change.
  void RebuildSlices();
  // Scales the active slice into zoomed_image at `zoom` (first set to what fits the view, when
  // "Fit" is chosen).
  void ScaleActiveSlice();

  // The places of the controls at the window's smallest size, kept once they are built, from
  // which ArrangeForSize places them for the size the window has.
  void KeepControlPlaces();
  void ArrangeForSize();
  void KeepNormalPlace();
  std::vector<std::pair<wxWindow*, wxPoint>> right_column_;
  wxRect log_place_;
  wxRect normal_place_;  // the window's place while neither maximised nor minimised

  // Puts the marks an undo or redo brings back on screen.
  void RestoreMarks(const MarksState& state);
  // The marks' runs to read marks back through: the volume's own, then, when the header did not
  // give them, those of the other answers to the orientation question (in *answers beside them).
  std::vector<SliceAxes> ResumeMappings(std::vector<Orientation>* answers) const;
  // Puts lines read back through mappings[fitting] on screen (the volume marked through those
  // runs from now on) and logs `log_line`.
  void ShowResumedLines(const std::vector<SliceLine>& resumed, size_t fitting,
                        const std::vector<SliceAxes>& mappings,
                        const std::vector<Orientation>& answers, const wxString& log_line);

  wxTimer keep_timer_;              // the wait between a change and keeping the marks
  bool keep_failure_told_ = false;  // the log has said that the marks cannot be kept
  std::string lock_file_;           // the study lock this window holds, or ""
  LockHolder lock_holder_;          // ... as this window wrote it
  std::string lock_made_folder_;    // the topmost folder its take made, removed with it if empty

  wxDECLARE_EVENT_TABLE();
};
