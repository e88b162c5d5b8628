/*
 * Makes the report: RunReport checks the folders and the volume root, makes the output folder and
 * its pictures folder and tests that a file can be created in each, lists each folder's point
 * files and groups them by path into volumes, each with the folders that marked it.
 * ReportRun::Volume handles one volume per call: it finds and reads the volume, measures the
 * folders' agreement, looks up a mirror similarity, works out plane offsets, flags, and draws and
 * writes a PNG. Calls run on several threads, and each writes only its own VolumeJob slot. The
 * jobs are then walked in order on one thread to pass messages and failures to the output, gather
 * pair measurements and put flagged volumes ahead of the rest before the page is written.
 */
#include "msp/report_run.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "imagecore/msp_proposal.h"
#include "marking/files/safe_file_write.h"
#include "marking/open/volume_for_marking.h"
#include "marking/points/fixed_format.h"
#include "msp/agreement_plots.h"
#include "msp/agreement_report.h"
#include "msp/command_volume.h"
#include "msp/compared_folders.h"
#include "msp/marked_folder.h"
#include "msp/msp_run.h"
#include "msp/offset_agreement.h"
#include "msp/png_picture.h"
#include "msp/proposal_similarity.h"
#include "msp/report_page.h"
#include "msp/study_volume.h"
#include "msp/volume_picture.h"

namespace fs = std::filesystem;

namespace {

// The subfolder of the output folder that holds the pictures; PictureName builds names inside it,
// and RunReport tests it before anything is drawn.
constexpr char kPictureFolder[] = "pictures";

// "" when `folder` exists (made here if need be) and a file can be made in it, else why not.
std::string WritableFolder(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return folder + ": cannot be written (" + error.message() + ")";
  // mkstemp replaces the trailing six X's in place, so the name must sit in a writable buffer.
  // Creating and removing a real file catches a folder that exists but cannot be written to, which
  // create_directories alone would not report.
  std::string probe = (fs::path(folder) / ".dorvane-report-XXXXXX").string();
  const int fd = mkstemp(&probe[0]);
  if (fd < 0) return folder + ": cannot be written (" + std::strerror(errno) + ")";
  close(fd);
  unlink(probe.c_str());
  return "";
}

// Adds the path only when the message lacks it, so a reader message that already names the file
// does not show the path twice.
std::string NamingTheVolume(const std::string& path, const std::string& message) {
  return message.find(path) == std::string::npos ? path + ": " + message : message;
}

std::string PictureName(size_t index) {
  std::string number = std::to_string(index);
  // Pads to five digits: index 7 gives "pictures/v00007.png". An index of 123456 is left unpadded
  // and gives "pictures/v123456.png".
  if (number.size() < 5) number.insert(0, 5 - number.size(), '0');
  return std::string(kPictureFolder) + "/v" + number + ".png";
}

// Where two folders' planes were put, for the Bland-Altman plot.
struct PairOffsets {
  // Stays false when there was no geometry or the planes could not be placed, and PlotsOf then
  // leaves the pair out of that volume's Bland-Altman points.
  bool measured = false;
  double mean = 0;
  double difference = 0;  // first minus second
};

// What one volume's job learned; told on the command's streams in the volumes' order.
struct VolumeJob {
  ReportedVolume reported;
  std::vector<PairOffsets> offsets;  // as the pairs of the agreement
  // Collected here rather than sent straight to the output, so the worker threads never touch the
  // output. RunReport passes them on after every job is done, in volume order.
  std::vector<ReadStatus> failures;
  std::vector<std::string> told;
};

// Holds references to the command's settings, the folders and the roots, so all three must outlive
// the run. Volume is const and writes only into the job it is given, so calls on different jobs
// can run at the same time.
class ReportRun {
 public:
  ReportRun(const MspCommand& command, const std::vector<RaterFolder>& folders,
            const std::vector<std::string>& roots)
      : settings_(command.report), folders_(folders), roots_(roots) {}

  void Volume(size_t index, const std::string& point_file, const std::vector<bool>& by,
              VolumeJob* job) const {
    ReportedVolume& v = job->reported;
    // FindStudyVolume can return an empty path together with a problem when several volumes match;
    // the geometry is read only when a path was found.
    const StudyVolume volume = FindStudyVolume(roots_, point_file);
    VolumeGeometry geometry;
    ReadStatus status = ReadStatus::Ok();
    if (!volume.path.empty()) status = ReadCommandVolume(volume.path, &geometry);
    if (!status.ok()) job->failures.push_back(status);
    if (!volume.problem.empty()) job->told.push_back(point_file + ": " + volume.problem);
    const bool usable = !volume.path.empty() && status.ok();
    // With a null geometry the agreement is measured in voxels, and volume.path is not recorded.
    v.agreement = MeasureVolumeAgreement(folders_, point_file, by, volume.path,
                                         usable ? &geometry : nullptr);
    if (!usable) {
      // The lookup's own problem comes first (several volumes), then "no volume found" for an
      // empty path, and otherwise the geometry reader's message.
      v.problem = !volume.problem.empty() ? volume.problem
                  : volume.path.empty()   ? "no volume found"
                                          : status.message;
      v.agreement.in_voxels_because = v.problem;
      v.notes.push_back("measured in voxels: " + v.problem);
    }
    // There is one status per folder, and a folder that did not mark the volume holds an ok one,
    // so only real refusals are reported.
    for (const ReadStatus& refusal : v.agreement.refusals) {
      if (refusal.ok()) continue;
      job->failures.push_back(refusal);
      v.notes.push_back("not measured: " + refusal.message);
    }
    // Similarity must come before Flag, which reads has_similarity. Offsets runs even without
    // geometry so that job->offsets always has one entry per pair for PlotsOf.
    Similarity(point_file, by, &v);
    Offsets(usable ? &geometry : nullptr, job);
    Flag(&v);
    if (usable) Picture(index, volume.path, job);
  }

 private:
  // The mirror similarity of the first proposal among the folders whose sidecar records it.
  void Similarity(const std::string& point_file, const std::vector<bool>& by,
                  ReportedVolume* v) const {
    // `by` has one entry per folder. Only the first folder in order whose sidecar gives a value
    // counts; later folders are not consulted.
    for (size_t f = 0; f < folders_.size(); ++f) {
      if (!by[f]) continue;
      const std::string marks = (fs::path(folders_[f].path) / point_file).string();
      if (ProposalSimilarity(marks, &v->similarity)) {
        v->has_similarity = true;
        return;
      }
    }
  }

  void Offsets(const VolumeGeometry* geometry, VolumeJob* job) const {
    const VolumeAgreement& a = job->reported.agreement;
    // Sized before the early return, so the entries stay unmeasured when there is no geometry.
    job->offsets.resize(a.pairs.size());
    if (geometry == nullptr) return;
    for (size_t i = 0; i < a.pairs.size(); ++i) {
      const PairAgreement& pair = a.pairs[i];
      if (pair.result != PairResult::kMeasured) continue;
      const MarkingPlanes& first = a.planes[pair.first];
      const MarkingPlanes& second = a.planes[pair.second];
      if (!first.has_millimetres || !second.has_millimetres) continue;
      double offset_first, offset_second;
      if (!PlaneOffsets(PlaneOf(first.in_millimetres), PlaneOf(second.in_millimetres), *geometry,
                        &offset_first, &offset_second))
        continue;
      // Offsets of 1.5 and 0.5 give a mean of 1.0 and a difference of 1.0.
      job->offsets[i] = {true, (offset_first + offset_second) / 2, offset_first - offset_second};
    }
  }

  void Flag(ReportedVolume* v) const {
    for (size_t f = 0; f < folders_.size(); ++f) {
      // A non-ok refusal only comes from a folder that marked the volume, so unmarked folders add
      // no flag here.
      if (!v->agreement.refusals[f].ok())
        v->flags.push_back("the point file of " + folders_[f].rater + " not measured");
    }
    for (const PairAgreement& pair : v->agreement.pairs) {
      if (pair.result != PairResult::kMeasured) continue;
      const MarkingComparison& c = pair.comparison;
      const std::string who = folders_[pair.first].rater + " and " + folders_[pair.second].rater;
      // The comparison is strict: with the default of 2, planes 2.00 degrees apart are not
      // flagged, while 2.01 degrees are.
      if (c.angle_degrees > settings_.flag_degrees) {
        v->flags.push_back(who + ": " + FixedForDisplay(c.angle_degrees, 2) + " degrees apart");
      }
      // The millimetre flag needs a comparison made in millimetres with a measured plane distance,
      // so a volume measured in voxels is never flagged on distance.
      if (c.in_millimetres && c.planes.measured && c.planes.mean > settings_.flag_mm) {
        v->flags.push_back(who + ": " + FixedForDisplay(c.planes.mean, 2) + " mm apart");
      }
    }
    // The value is shown with three decimals against the threshold shown with two.
    if (v->has_similarity && v->similarity < kReliableMirrorSimilarity) {
      v->flags.push_back("the proposal's mirror similarity " + FixedForDisplay(v->similarity, 3) +
                         " is below the reliable " +
                         FixedForDisplay(kReliableMirrorSimilarity, 2));
    }
  }

  // Reads the whole volume again for drawing, separately from the geometry read in Volume. A
  // failure sets `problem`, which makes RunReport put the volume among the flagged ones.
  void Picture(size_t index, const std::string& path, VolumeJob* job) const {
    ReportedVolume& v = job->reported;
    OpenedVolume opened;
    const ReadStatus status = ReadVolumeForMarking(path, nullptr, &opened);
    if (!status.ok()) {
      v.problem = NamingTheVolume(path, status.message);
      job->failures.push_back({kMspVolumeRefused, v.problem});
      return;
    }
    // As the window shows it: axial sections when the header gives the anatomy, else the
    // slices of the orientation propose takes by default.
    SetMarkedSliceAxes(opened.volume.get(), opened.orientation_given
                                                ? opened.header_axes
                                                : SliceAxesFor(Orientation::kSagittal));
    std::vector<FolderPlane> planes;
    const std::vector<VoxelPoint>* points = nullptr;
    for (size_t f = 0; f < folders_.size(); ++f) {
      // Only folders that marked the volume and were not refused get a plane drawn. The first such
      // folder's voxel points decide which slices are laid out.
      if (!v.agreement.marked[f] || !v.agreement.refusals[f].ok()) continue;
      planes.push_back({f, PlaneOf(v.agreement.planes[f].in_voxels)});
      if (points == nullptr) points = &v.agreement.planes[f].voxels;
    }
    // Declared in the function's scope so that `points` still refers to a live vector when the
    // layout is made.
    const std::vector<VoxelPoint> none;
    if (points == nullptr) points = &none;
    const MarkedVolume& volume = *opened.volume;
    const VolumePictureLayout layout =
        LayOutVolumePicture(volume, MarkedSlicesOf(volume, *points), *points);
    const RgbPicture picture = DrawVolumePicture(volume, layout, planes);
    opened.volume.reset();  // the next volume may need the memory
    std::string error;
    const std::string name = PictureName(index);
    // On failure `picture` stays empty, so the page shows the volume without a picture, with the
    // write error as its problem.
    if (!WritePngPicture((fs::path(settings_.out_dir) / name).string(), picture, &error)) {
      v.problem = error;
      job->failures.push_back({kMspOutputFailed, error});
      return;
    }
    v.picture = name;
    v.picture_width = picture.width;
    v.picture_height = picture.height;
  }

  const ReportSettings& settings_;
  const std::vector<RaterFolder>& folders_;
  const std::vector<std::string>& roots_;
};

// Runs `work(i)` for i in 0..count-1 on every core.
template <typename Work>
void OnEveryCore(size_t count, const Work& work) {
  // hardware_concurrency may return 0, and the max with 1 keeps at least one worker.
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // Each thread takes its next index with an atomic post-increment, so each i in range is run
    // exactly once, and each thread stops once the counter has passed count.
    for (size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> threads;
  // Starts one thread fewer than min(cores, count), because the calling thread works too; for a
  // count of 0 or 1 no thread is started.
  for (size_t t = 1; t < std::min(cores, count); ++t) threads.emplace_back(worker);
  worker();
  // Joining before returning means every job slot is filled when RunReport reads them.
  for (std::thread& thread : threads) thread.join();
}

// Returns one PairPlots per folder pair, in FolderPairs order. `measurements` can be shorter than
// the list of pairs, so a missing entry is treated as having no values.
std::vector<PairPlots> PlotsOf(const std::vector<RaterFolder>& folders,
                               const std::vector<PairMeasurements>& measurements,
                               const std::vector<VolumeJob>& jobs) {
  std::vector<PairPlots> plots;
  const auto pairs = FolderPairs(folders.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    const PairMeasurements none;
    const PairMeasurements& m = i < measurements.size() ? measurements[i] : none;
    std::vector<double> means, differences;
    for (const VolumeJob& job : jobs) {
      if (i < job.offsets.size() && job.offsets[i].measured) {
        means.push_back(job.offsets[i].mean);
        differences.push_back(job.offsets[i].difference);
      }
    }
    const std::string title = folders[pairs[i].first].rater + " and " +
                              folders[pairs[i].second].rater;
    const RgbColour colour = FolderColour(pairs[i].second);
    PairPlots p;
    p.title = title;
    p.angles = SortedValuesSvg(title + ": angle", "degrees", m.angles, colour);
    // The distance plot is in millimetres unless the pair has only voxel distances; when it has
    // neither, an empty millimetre plot is drawn.
    p.distances = m.voxels.empty() || !m.millimetres.empty()
                      ? SortedValuesSvg(title + ": mean distance", "mm", m.millimetres, colour)
                      : SortedValuesSvg(title + ": mean distance", "voxels", m.voxels, colour);
    p.offsets = BlandAltmanSvg(title + ": offset (Bland-Altman)", means, differences, colour);
    plots.push_back(p);
  }
  return plots;
}

}  // namespace

int RunReport(const MspCommand& command, CommandOutput& output) {
  std::vector<RaterFolder> folders;
  const std::string problem = FoldersOf(command.files, &folders);
  if (!problem.empty()) {
    output.Fail({kMspWrongArguments, problem});
    return output.Finish();
  }
  const std::string out_dir = command.report.out_dir;
  // The output folder is listed first, so a failure names the folder itself before its pictures
  // subfolder.
  for (const std::string& folder : {out_dir, (fs::path(out_dir) / kPictureFolder).string()}) {
    const std::string unwritable = WritableFolder(folder);
    if (!unwritable.empty()) {
      output.Fail({kMspOutputFailed, unwritable + "; nothing drawn"});
      return output.Finish();
    }
  }
  std::error_code error;
  // The error_code form makes a path that does not exist read as "not a folder" instead of
  // throwing.
  if (!command.volume_root.empty() && !fs::is_directory(command.volume_root, error)) {
    output.Fail({kMspVolumeRefused, command.volume_root + ": not a folder (--volume-root)"});
    return output.Finish();
  }

  std::vector<std::vector<std::string>> found;
  for (const RaterFolder& folder : folders) {
    FolderPointFiles files;
    const ReadStatus status = FindPointFiles(folder.path, &files);
    // A folder that fails is reported but still takes part, with whatever point files were found
    // in it, so the folder indices stay aligned.
    if (!status.ok()) output.Fail(status);
    for (const ReadStatus& skipped : files.skipped) output.Fail(skipped);
    found.push_back(files.relative);
  }
  const std::map<std::string, std::vector<bool>> marked = MarkedByFolder(found);
  // The map is sorted by path; copying it to a vector gives OnEveryCore an index for each volume.
  const std::vector<std::pair<std::string, std::vector<bool>>> volumes(marked.begin(),
                                                                        marked.end());
  const std::vector<std::string> roots = VolumeRoots(command, folders);

  const ReportRun run(command, folders, roots);
  // Sized in advance so each thread writes its own slot and the vector never reallocates while the
  // threads run.
  std::vector<VolumeJob> jobs(volumes.size());
  OnEveryCore(volumes.size(), [&](size_t i) {
    run.Volume(i, volumes[i].first, volumes[i].second, &jobs[i]);
  });

  std::vector<PairMeasurements> measurements;
  std::vector<ReportedVolume> flagged, rest;
  for (VolumeJob& job : jobs) {
    for (const std::string& line : job.told) output.Tell(line);
    for (const ReadStatus& failure : job.failures) output.Fail(failure);
    AddMeasurements(job.reported.agreement, &measurements);
    // A volume goes first on the page when it has any flag or a problem, such as no volume or no
    // picture.
    const bool look = !job.reported.flags.empty() || !job.reported.problem.empty();
    (look ? flagged : rest).push_back(job.reported);
  }
  // Counted before `rest` is appended. Each group keeps path order, with the flagged group ahead.
  const size_t flagged_count = flagged.size();
  flagged.insert(flagged.end(), rest.begin(), rest.end());
  const std::string page_path = (fs::path(out_dir) / "index.html").string();
  std::string write_error;
  if (!WriteFileReplacing(
          page_path,
          ReportPageHtml(folders, flagged, PlotsOf(folders, measurements, jobs), command.report),
          &write_error)) {
    output.Fail({kMspOutputFailed, write_error});
    return output.Finish();
  }
  // Exactly one volume gives "volume"; any other count, including 0, gives "volumes".
  output.Print("Report of " + std::to_string(flagged.size()) +
               (flagged.size() == 1 ? " volume" : " volumes") + " (" +
               std::to_string(flagged_count) + " flagged): " + page_path + "\n");
  return output.Finish();
}
