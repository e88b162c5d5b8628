// Opening a DICOM series: the folder menu item and the choice among a folder's series.
#include <wx/dirdlg.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/DicomSeriesChooser.h"
#include "app/MainFrm.h"
#include "import/dicom_apart.h"
#include "import/volume_kind.h"

void MainFrm::OpenDicomFolderClick(wxCommandEvent& WXUNUSED(event)) {
  if (!MayOpenAnotherVolume()) return;
  wxDirDialog dialog(this, wxT("Choose the folder of a DICOM series"), wxEmptyString,
                     wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty()) return;
  OpenVolumePath(dialog.GetPath());
}

wxString MainFrm::ChooseDicomSeries(const wxString& path) {
  const std::string folder(path.utf8_str());
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error) ||
      VolumeKindOf(folder) != VolumeKind::kDicom)
    return path;
  std::vector<DicomSeriesEntry> series;
  // A folder that cannot be listed is refused by the read, in its own words.
  if (!ListDicomSeriesApart(folder, &series).ok() || series.size() < 2) return path;
  DicomSeriesChooser chooser(this, series);
  if (chooser.ShowModal() != wxID_OK) return wxEmptyString;
  // A file of the series names it, for the read, resume and the point file alike.
  return wxString::FromUTF8(series[chooser.GetSelection()].files.front());
}
