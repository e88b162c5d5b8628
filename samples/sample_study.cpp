/*
 * Builds the sample study on disk: first the dataset description, then, for each entry of
 * kPhantoms, an axial phantom written as a NIfTI volume, read back as the window would, and marked
 * with its true plane in the truth rater's folder. That folder's own dataset description comes
 * last. Each phantom's scene is destroyed before the next is made, and the first failure stops the
 * build with a message in *error.
 */
#include "samples/sample_study.h"

#include <filesystem>

#include "marking/files/safe_file_write.h"
#include "marking/open/volume_for_marking.h"
#include "marking/study/derivatives_layout.h"
#include "marking/study/study_json.h"
#include "marking/study/study_marks.h"
#include "samples/phantom.h"
#include "samples/phantom_files.h"

namespace fs = std::filesystem;

namespace {

// One volume of the study: its size in voxels, voxel sizes in millimetres, stored axis directions
// and noise seed.
struct SamplePhantom {
  int size[3];
  float voxel_mm[3];
  StoredDirections directions;
  unsigned seed;
};

// Small enough to open at once, different enough that no two are marked alike.
constexpr SamplePhantom kPhantoms[] = {
    {{96, 112, 72}, {1.0f, 1.0f, 1.25f}, kStoredLeftBackUp, 11},
    {{80, 96, 64}, {1.2f, 1.2f, 1.5f}, {{1.0, 1.0, 1.0}}, 12},
    {{88, 104, 68}, {1.0f, 1.0f, 1.0f}, {{-1.0, 1.0, 1.0}}, 13},
    {{72, 88, 60}, {1.25f, 1.25f, 1.5f}, {{1.0, -1.0, 1.0}}, 14},
};

std::string StudyDescription() {
  StudyJson description = StudyJson::object();
  description["Name"] = "Dorvane sample study";
  description["BIDSVersion"] = "1.8.0";
  description["DatasetType"] = "raw";
  return FormatStudyJson(description);
}

}  // namespace

bool WriteSampleStudy(const std::string& dir, std::string* error) {
  std::error_code made;
  // The error_code form keeps create_directories from throwing; its result is not checked here.
  fs::create_directories(dir, made);
  if (!WriteFileReplacing((fs::path(dir) / "dataset_description.json").string(), StudyDescription(),
                          error))
    return false;
  const StudyPlace truth_place{dir, "truth", ""};
  const std::string truth = RaterFolder(truth_place);
  for (size_t i = 0; i < std::size(kPhantoms); ++i) {
    const SamplePhantom& p = kPhantoms[i];
    // Volumes and kPhantoms pair by index, so the two arrays must keep the same length and order.
    const std::string volume = (fs::path(dir) / kSampleStudyVolumes[i]).string();
    const std::string known =
        PlaceOfMarks(VolumeReferenceOfPath(volume, SeriesLookup::kByName), MarksInStudy(truth_place))
            .point_file;
    Phantom phantom = MakeAxialPhantom(p.size[0], p.size[1], p.size[2], p.seed, p.voxel_mm);
    bool ok = CreateParentFolders(volume).empty() && CreateParentFolders(known).empty() &&
              WriteNiftiPhantom(volume, phantom.scene, p.directions);
    // Marked along the runs the window takes from the volume's header, so that the truth opens
    // in the window as a rater's marks would.
    OpenedVolume opened;
    // The header must give an orientation, since its header_axes are the axes the known marking is
    // written along.
    ok = ok && ReadVolumeForMarking(volume, nullptr, &opened).ok() && opened.orientation_given;
    ok = ok && WriteKnownMarking(known, phantom.plane, opened.header_axes, phantom.scene);
    DestroyScene(phantom.scene);
    if (!ok) {
      *error = "cannot write " + volume + " and its known plane";
      return false;
    }
  }
  return WriteFileReplacing(DatasetDescriptionOf(truth), DatasetDescriptionText("truth"), error);
}
