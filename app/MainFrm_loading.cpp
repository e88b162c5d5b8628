#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/stopwatch.h>

#include <cstdint>
#include <memory>

#include "app/MainFrm.h"
#include "app/MessageBox.h"
#include "import/volume_kind.h"
#include "marking/open/progress_steps.h"
#include "marking/open/volume_for_marking.h"

namespace {

// The progress box of a read: shown once the read has taken longer than half a second, with the
// share of the bytes it has read of all it will read; a read that counts files (a DICOM series)
// says how many of how many.
class OpenProgress {
 public:
  OpenProgress(wxWindow* parent, const wxString& title, bool counts_files)
      : parent_(parent), title_(title), counts_files_(counts_files) {}

  void operator()(int64_t bytes_read, int64_t bytes_total) {
    const int step = steps_.StepToShow(clock_.Time(), bytes_read, bytes_total);
    if (step < 0) return;
    if (!dialog_) {
      dialog_ = std::make_unique<wxProgressDialog>(
          title_, wxT("Please Wait") + wxString(wxT(' '), 34), ProgressSteps::kSteps, parent_,
          wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
    }
    dialog_->Update(step, counts_files_ ? wxString::Format(wxT("%lld of %lld files read"),
                                                           static_cast<long long>(bytes_read),
                                                           static_cast<long long>(bytes_total))
                                        : wxString(wxT("Please Wait")));
  }

  // The last step, then the box is gone (before any error box).
  void Finish() {
    if (!dialog_) return;
    dialog_->Update(ProgressSteps::kSteps, wxT("Sucessfull!"));
    dialog_.reset();
  }

 private:
  wxWindow* parent_;
  wxString title_;
  bool counts_files_;
  wxStopWatch clock_;
  ProgressSteps steps_;
  std::unique_ptr<wxProgressDialog> dialog_;
};

}  // namespace

bool MainFrm::LoadVolume(const char* path, OpenedVolume* opened) {
  const wxString name = wxString::FromUTF8(path);
  const VolumeKind kind = VolumeKindOf(path);
  if (kind == VolumeKind::kUnknown) {
    ShowMessageBox(wxT("Unable to load volume data. Invalid file format!"),
                   wxT("Load Volume Error"), wxOK | wxICON_EXCLAMATION, this);
    return false;
  }
  const bool dicom = kind == VolumeKind::kDicom;
  OpenProgress progress(this,
                        kind == VolumeKind::kAnalyze ? wxT("Importing from Analyze 7.5 Format...")
                        : dicom                      ? wxT("Reading DICOM Series...")
                                                     : wxT("Loading Volume..."),
                        dicom);
  const ReadProgress report = [&progress](int64_t read, int64_t total) { progress(read, total); };
  const ReadStatus status = ReadVolumeForMarking(path, report, opened);
  progress.Finish();
  if (!status.ok()) {
    // Nothing is loaded; the reader's own words say why, under the file's name.
    ShowMessageBox(wxT("Cannot load ") + name + wxT(":\n") + wxString::FromUTF8(status.message),
                   wxT("Load Volume Error"), wxOK | wxICON_EXCLAMATION, this);
    return false;
  }

  LogMemo->AppendText(wxT("Loaded "));
  LogMemo->AppendText(volume_path);
  LogMemo->AppendText(wxT("\n"));
  for (const std::string& note : opened->notes)
    LogMemo->AppendText(wxString::FromUTF8(note) + wxT("\n"));
  return true;
}
