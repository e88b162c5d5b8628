#include <unistd.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/MainFrm.h"
#include "imagecore/intensity.h"
#include "imagecore/scn_file.h"
#include "import/analyze.h"

namespace {

// True when the last three characters of `path` are `ext`, in any mix of case.
bool EndsWithIgnoringCase(const wxString& path, const wxString& ext) {
  return path.length() >= ext.length() && path.Right(ext.length()).IsSameAs(ext, false);
}

// A new, empty file of our own in the system's temporary folder for the converted volume, so that
// no file of the user's is overwritten and two running copies never share one. It is removed when
// the open leaves, whichever way it leaves.
class ConversionFile {
 public:
  ConversionFile() {
    std::string path = std::string(wxFileName::GetTempDir().fn_str()) + "/dorvane-import-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) return;
    close(fd);
    path_ = path;
  }
  ~ConversionFile() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  ConversionFile(const ConversionFile&) = delete;
  ConversionFile& operator=(const ConversionFile&) = delete;

  bool created() const { return !path_.empty(); }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// The Analyze pair converted into the temporary SCN file and read back, under a progress box that
// is gone again when this returns.
ReadStatus ImportAnalyze(wxWindow* parent, const char* path, Scene** scene) {
  wxProgressDialog progress(wxT("Importing from Analyze 7.5 Format..."),
                            wxT("Please Wait") + wxString(wxT(' '), 34), 10, parent,
                            wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
  progress.Update(2, wxT("Please Wait"));
  const ConversionFile converted;
  if (!converted.created()) {
    return ReadStatus::Failed(2, "Cannot create a temporary file for the import in " +
                                     std::string(wxFileName::GetTempDir().utf8_string()));
  }
  ReadStatus status = TryConvertAnalyze(path, converted.path(), 16);
  if (!status.ok()) return status;
  progress.Update(5, wxT("Please Wait"));
  status = TryReadScene(converted.path(), scene);
  if (!status.ok()) return status;
  progress.Update(8, wxT("Please Wait"));
  progress.Update(10, wxT("Sucessfull!"));
  return status;
}

}  // namespace

Scene* MainFrm::LoadVolume(const char* path) {
  const wxString name = wxString::FromUTF8(path);
  Scene* orig = nullptr;
  ReadStatus status;
  if (EndsWithIgnoringCase(name, wxT("scn"))) {
    status = TryReadScene(path, &orig);
  } else if (EndsWithIgnoringCase(name, wxT("hdr"))) {
    status = ImportAnalyze(this, path, &orig);
  } else {
    wxMessageBox(wxT("Unable to load volume data. Invalid file format!"), wxT("Load Volume Error"),
                 wxOK | wxICON_EXCLAMATION, this);
    return nullptr;
  }

  Scene* result = nullptr;
  if (status.ok()) {
    const int m = MaximumValue3(orig);
    status = TryLinearStretch3(orig, 0, m, 0, 255, &result);
    DestroyScene(orig);
  }
  if (!status.ok()) {
    // Nothing is loaded; the reader's own words say why, under the file's name.
    wxMessageBox(wxT("Cannot load ") + name + wxT(":\n") + wxString::FromUTF8(status.message),
                 wxT("Load Volume Error"), wxOK | wxICON_EXCLAMATION, this);
    return nullptr;
  }

  LogMemo->AppendText(wxT("Loaded "));
  LogMemo->AppendText(volume_path);
  LogMemo->AppendText(wxT("\n"));
  return result;
}
