#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/stopwatch.h>

#include <cstdint>
#include <memory>

#include "app/MainFrm.h"
#include "app/MessageBox.h"
#include "marking/open/marked_volume_open.h"
#include "marking/open/progress_steps.h"
#include "marking/open/stretched_read.h"
#include "import/nifti_volume.h"

namespace {

// True when the last three characters of `path` are `ext`, in any mix of case.
bool EndsWithIgnoringCase(const wxString& path, const wxString& ext) {
  return path.length() >= ext.length() && path.Right(ext.length()).IsSameAs(ext, false);
}

// The progress box of a read: shown once the read has taken longer than half a second, with the
// share of the bytes it has read of all it will read.
class OpenProgress {
 public:
  OpenProgress(wxWindow* parent, const wxString& title) : parent_(parent), title_(title) {}

  void operator()(int64_t bytes_read, int64_t bytes_total) {
    const int step = steps_.StepToShow(clock_.Time(), bytes_read, bytes_total);
    if (step < 0) return;
    if (!dialog_) {
      dialog_ = std::make_unique<wxProgressDialog>(
          title_, wxT("Please Wait") + wxString(wxT(' '), 34), ProgressSteps::kSteps, parent_,
          wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
    }
    dialog_->Update(step, wxT("Please Wait"));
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
  wxStopWatch clock_;
  ProgressSteps steps_;
  std::unique_ptr<wxProgressDialog> dialog_;
};

// NIfTI by its name (.nii, .nii.gz), or a header (.hdr, .hdr.gz) that carries the NIfTI magic;
// a .hdr without it is an Analyze header.
bool IsNiftiVolume(const wxString& name, const char* path) {
  if (EndsWithIgnoringCase(name, wxT(".nii")) || EndsWithIgnoringCase(name, wxT(".nii.gz")))
    return true;
  return (EndsWithIgnoringCase(name, wxT(".hdr")) || EndsWithIgnoringCase(name, wxT(".hdr.gz"))) &&
         IsNiftiFile(path);
}

}  // namespace

ReadStatus MainFrm::ReadNiftiVolume(const char* path, MarkedVolume** volume) {
  NiftiVolume nifti;
  ReadStatus status = TryReadNifti(path, &nifti);
  if (!status.ok()) return status;
  status = MarkedVolumeFromScene(nifti.scene, volume);
  DestroyScene(nifti.scene);
  if (!status.ok()) return status;
  header_anatomy = nifti.has_anatomy;
  anatomy = nifti.anatomy;
  if (nifti.volume_count > 1) {
    nifti_notes +=
        wxString::Format(wxT("4-D volume: showing volume 1 of %lld\n"), nifti.volume_count);
  }
  if (!nifti.values.exact) {
    nifti_notes += wxString::Format(wxT("Values %g to %g shown as 0 to %d\n"), nifti.values.low,
                                    nifti.values.high, kMappedMaximum);
  }
  return status;
}

MarkedVolume* MainFrm::LoadVolume(const char* path) {
  const wxString name = wxString::FromUTF8(path);
  header_anatomy = false;
  nifti_notes.clear();
  const bool nifti = IsNiftiVolume(name, path);
  const bool analyze = !nifti && EndsWithIgnoringCase(name, wxT("hdr"));
  if (!nifti && !analyze && !EndsWithIgnoringCase(name, wxT("scn"))) {
    ShowMessageBox(wxT("Unable to load volume data. Invalid file format!"),
                   wxT("Load Volume Error"), wxOK | wxICON_EXCLAMATION, this);
    return nullptr;
  }
  OpenProgress progress(
      this, analyze ? wxT("Importing from Analyze 7.5 Format...") : wxT("Loading Volume..."));
  const ReadProgress report = [&progress](int64_t read, int64_t total) { progress(read, total); };
  MarkedVolume* volume = nullptr;
  const ReadStatus status = nifti     ? ReadNiftiVolume(path, &volume)
                            : analyze ? ReadMarkedAnalyze(path, &volume, report)
                                      : ReadMarkedScene(path, &volume, report);
  progress.Finish();
  if (!status.ok()) {
    // Nothing is loaded; the reader's own words say why, under the file's name.
    ShowMessageBox(wxT("Cannot load ") + name + wxT(":\n") + wxString::FromUTF8(status.message),
                   wxT("Load Volume Error"), wxOK | wxICON_EXCLAMATION, this);
    return nullptr;
  }

  LogMemo->AppendText(wxT("Loaded "));
  LogMemo->AppendText(volume_path);
  LogMemo->AppendText(wxT("\n"));
  LogMemo->AppendText(nifti_notes);
  return volume;
}
