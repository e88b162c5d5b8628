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
// no file of the user's is overwritten and two running copies never share one. Its path is
// returned; the caller removes it.
std::string CreateConversionFile() {
  std::string path = std::string(wxFileName::GetTempDir().fn_str()) + "/dorvane-import-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return std::string();
  close(fd);
  return path;
}

}  // namespace

Scene* MainFrm::LoadVolume(const char* path) {
  const wxString name = wxString::FromUTF8(path);
  Scene* orig = nullptr;
  if (EndsWithIgnoringCase(name, wxT("scn"))) {
    orig = ReadScene(path);
  } else if (EndsWithIgnoringCase(name, wxT("hdr"))) {
    wxProgressDialog progress(wxT("Importing from Analyze 7.5 Format..."),
                              wxT("Please Wait") + wxString(wxT(' '), 34), 10, this,
                              wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
    progress.Update(2, wxT("Please Wait"));
    const std::string converted = CreateConversionFile();
    if (converted.empty()) {
      wxMessageBox(
          wxT("Cannot create a temporary file for the import in ") + wxFileName::GetTempDir(),
          wxT("Load Volume Error"), wxOK | wxICON_EXCLAMATION, this);
      return nullptr;
    }
    read_analyze(path, converted.c_str(), 16);
    progress.Update(5, wxT("Please Wait"));
    orig = ReadScene(converted.c_str());
    progress.Update(8, wxT("Please Wait"));
    std::remove(converted.c_str());
    progress.Update(10, wxT("Sucessfull!"));
  } else {
    wxMessageBox(wxT("Unable to load volume data. Invalid file format!"), wxT("Load Volume Error"),
                 wxOK | wxICON_EXCLAMATION, this);
    return nullptr;
  }

  const int m = MaximumValue3(orig);
  Scene* result = LinearStretch3(orig, 0, m, 0, 255);
  DestroyScene(orig);

  LogMemo->AppendText(wxT("Loaded "));
  LogMemo->AppendText(volume_path);
  LogMemo->AppendText(wxT("\n"));
  return result;
}
