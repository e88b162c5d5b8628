#include "msp/propose_run.h"

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "import/volume_kind.h"
#include "marking/files/safe_file_write.h"
#include "marking/lines/proposal_samples.h"
#include "marking/lines/proposed_lines.h"
#include "marking/open/volume_for_marking.h"
#include "marking/place/marks_place.h"
#include "marking/points/point_file.h"
#include "marking/study/derivatives_layout.h"
#include "marking/study/marking_sidecar.h"
#include "msp/command_volume.h"
#include "msp/exit_status.h"
#include "msp/marking_planes.h"
#include "msp/point_file_destination.h"
#include "msp/proposal_report.h"
#include "msp/proposed_marking.h"

namespace {

// Sets the runs to mark `opened` along: those its header gives, else those of the settings'
// orientation, and tells *p how they were chosen: the report's line when the header did not say
// (its notes say it otherwise), and the CSV's fields, so that an assumed orientation shows.
void ChooseMarkingAxes(OpenedVolume* opened, const ProposeSettings& settings, VolumeProposal* p) {
  if (opened->orientation_given) {
    SetMarkedSliceAxes(opened->volume.get(), opened->header_axes);
    p->orientation.clear();
    p->orientation_name = StoredSlicePlane(opened->anatomy);
    p->orientation_from = "header";
    return;
  }
  SetMarkedSliceAxes(opened->volume.get(), SliceAxesFor(settings.orientation));
  p->orientation_name = OrientationName(settings.orientation);
  p->orientation_from = settings.orientation_given ? "option" : "default";
  p->orientation = p->orientation_name + (settings.orientation_given
                                              ? " (--orientation)"
                                              : " (default: the header does not say)");
}

// The volume's geometry for the report: its voxel sizes and, from a NIfTI header, its scanner
// mapping.
VolumeGeometry GeometryOf(const OpenedVolume& read) {
  const MarkedVolume& v = *read.volume;
  VolumeGeometry geometry =
      GridGeometry(v.stored.size[0], v.stored.size[1], v.stored.size[2], v.dx, v.dy, v.dz);
  geometry.has_scanner = read.has_affine;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) geometry.voxel_to_scanner[r][c] = read.affine[r][c];
  return geometry;
}

// The proposed plane in voxels, millimetres and scanner coordinates.
void PlaneInEverySpace(const OpenedVolume& read, VolumeProposal* p) {
  const Plane proposed{{p->proposal.normal[0], p->proposal.normal[1], p->proposal.normal[2]},
                       p->proposal.offset};
  PlaneInSpace(proposed, Space::kVoxels, nullptr, &p->in_voxels);
  const VolumeGeometry geometry = GeometryOf(read);
  if (!UsableVoxelSizes(geometry)) {
    p->no_millimetres = "the voxel sizes are not all positive numbers";
    return;
  }
  p->has_millimetres = PlaneInSpace(proposed, Space::kMillimetres, &geometry, &p->in_millimetres);
  p->has_scanner = PlaneInSpace(proposed, Space::kScanner, &geometry, &p->in_scanner);
}

// The mirror similarity of `volume` (marked along its axes) about a plane of its stored voxels,
// with the proposal's voxel-size rule; -1 when the proposal would refuse the volume.
double KeptPlaneSimilarity(const MarkedVolume& volume, const double normal[3], double offset) {
  return MirrorSimilarityAcross(MeasuredSamples(ProposalSamples(volume)), volume.axes.column.axis,
                                normal, offset);
}

// Why `path`, of no kind a reader takes, is not proposed on.
std::string NotAVolume(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return "a folder without a DICOM series in it, the only volume a folder can hold";
  }
  return "not a volume this command reads (.scn, .hdr, .nii, .nii.gz, a DICOM file or folder)";
}

// A reader's message, preceded by the volume's path unless it names the volume already.
std::string NamingTheVolume(const std::string& path, const std::string& message) {
  return message.find(path) == std::string::npos ? path + ": " + message : message;
}

// The range to mark in a volume of `slices` slices (the rows of the range dialog's preview): the
// dialog's first range, or the rows given, with the slices given. False when a given row lies
// beyond the last.
bool RangeToMark(const ProposeSettings& settings, int slices, MarkedRange* range) {
  *range = DefaultMarkedRange(slices);
  range->slices = settings.slices;
  if (!settings.rows_given) return true;
  range->first_row = settings.first_row;
  range->last_row = settings.last_row;
  return range->first_row < slices && range->last_row < slices;
}

class ProposeRun {
 public:
  ProposeRun(const MspCommand& command, CommandOutput& output)
      : settings_(command.propose), csv_(command.csv), output_(output) {}

  void Volume(const VolumeReference& volume) {
    const std::string& path = volume.path;
    VolumeProposal p;
    p.volume = path;
    // No point file is named after what is no volume (a plain folder would give "_msp.txt").
    if (volume.kind == VolumeKind::kUnknown) {
      return Refused(&p, {kVolumeRefused, path + ": " + NotAVolume(path) + "; nothing written"});
    }
    p.point_file = PlaceOfMarks(volume, MarksUnderFolder(settings_.out_dir)).point_file;
    // A marking made by hand is worth more than a proposal: an existing file is never replaced.
    if (!settings_.force && IdentifyFile(p.point_file).exists) {
      if (csv_) DescribeKept(&p);
      return Kept(&p);
    }

    const auto start = std::chrono::steady_clock::now();
    OpenedVolume read;
    const ReadStatus status = ReadVolumeForMarking(path, nullptr, &read);
    if (!status.ok()) return Refused(&p, {kVolumeRefused, NamingTheVolume(path, status.message)});
    ChooseMarkingAxes(&read, settings_, &p);
    const int slices = read.volume->ysize;
    if (!RangeToMark(settings_, slices, &p.range)) {
      return Refused(&p, {kMspVolumeRefused,
                          path + ": --rows " + std::to_string(p.range.first_row) + ":" +
                              std::to_string(p.range.last_row) + " lies outside its rows 0 to " +
                              std::to_string(slices - 1) + "; nothing written"});
    }
    const ProposedMarking marking = ProposeMarking(*read.volume, p.range);
    if (!marking.placed) {
      const std::string why = marking.plane.found
                                  ? "the proposed plane crosses no single column of a slice"
                                  : marking.plane.refusal;
      return Refused(
          &p, {kMspPointFileRefused, path + ": no midline found (" + why + "); nothing written"});
    }
    if (!settings_.out_dir.empty()) {
      const std::string problem = CreateParentFolders(p.point_file);
      if (!problem.empty()) return Refused(&p, {kMspOutputFailed, problem});
    }
    if (!Write(marking, *read.volume, &p)) return;

    p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    p.result = ProposalResult::kWritten;
    p.proposal = marking.plane;
    p.notes = read.notes;
    if (marking.cubic_voxels) p.notes.push_back(kCubicVoxelsNote);
    PlaneInEverySpace(read, &p);
    output_.Print(csv_ ? ProposalCsvLine(p) : ProposalReportText(p));
  }

  // The run's status: the failures', else kMspPointFileKept when a file was kept.
  int Finish() {
    const int status = output_.Finish();
    return status == kMspDone && kept_ ? kMspPointFileKept : status;
  }

 private:
  // Writes the point file as the window saves it; false, the volume told as kept or refused,
  // when it is not written.
  bool Write(const ProposedMarking& marking, const MarkedVolume& volume, VolumeProposal* p) {
    const std::string text =
        FormatPointFile(marking.lines.data(), p->range.slices, volume.axes, volume.stored);
    // Without --force a file that appeared meanwhile is kept too.
    const FileIdentity nothing;
    ReplaceOptions options;
    options.expected = settings_.force ? nullptr : &nothing;
    std::string error;
    switch (WriteFileReplacing(p->point_file, text, options, nullptr, &error)) {
      case WriteOutcome::kWritten:
        return WriteProposalSidecar(marking, volume, p);
      case WriteOutcome::kChangedElsewhere:
        Kept(p);
        return false;
      default:
        Refused(p, {kMspOutputFailed, error});
        return false;
    }
  }

  // The sidecar a study reads to show the volume as "proposal only" until a rater saves it.
  bool WriteProposalSidecar(const ProposedMarking& marking, const MarkedVolume& volume,
                            VolumeProposal* p) {
    MarkingSidecar sidecar;
    std::string error;
    if (!DescribeMarking(p->volume, marking.lines.data(), p->range.slices, p->range.first_row,
                         p->range.last_row, volume.stored.size, "", /*proposal=*/true, &sidecar,
                         &error)) {
      Refused(p, {kMspOutputFailed, error});
      return false;
    }
    sidecar.has_similarity = true;
    sidecar.similarity = marking.plane.similarity;
    if (!WriteSidecar(p->point_file, sidecar, &error)) {
      Refused(p, {kMspOutputFailed, error});
      return false;
    }
    return true;
  }

  // The figures of a kept point file for its CSV line, so that a second run (of a workflow, say)
  // loses none that the first reported: the plane fitted through its points, the rows its sidecar
  // names, and the volume's mirror similarity about that plane, measured as a proposal's is.
  // Whatever cannot be had (a hand-made file without a sidecar, a volume that cannot be read)
  // stays empty; none of it is a failure, and nothing is written.
  void DescribeKept(VolumeProposal* p) {
    OpenedVolume read;
    const bool have_volume = ReadVolumeForMarking(p->volume, nullptr, &read).ok();
    VolumeGeometry geometry;
    if (have_volume) {
      ChooseMarkingAxes(&read, settings_, p);
      geometry = GeometryOf(read);
    }
    const bool in_mm = have_volume && UsableVoxelSizes(geometry);
    MarkingPlanes planes;
    if (!FitMarkingPlanes(p->point_file, in_mm ? &geometry : nullptr, &planes).ok()) return;
    p->has_plane = true;
    p->range.slices = static_cast<int>(planes.voxels.size() / 2);
    p->in_voxels = PlaneOf(planes.in_voxels);
    p->has_millimetres = planes.has_millimetres;
    if (planes.has_millimetres) p->in_millimetres = PlaneOf(planes.in_millimetres);
    p->has_scanner = planes.has_scanner;
    if (planes.has_scanner) p->in_scanner = PlaneOf(planes.in_scanner);
    MarkingSidecar sidecar;
    std::string ignored;
    if (ReadSidecar(SidecarOf(p->point_file), &sidecar, &ignored)) {
      p->has_rows = true;
      p->range.first_row = sidecar.first_row;
      p->range.last_row = sidecar.last_row;
    }
    if (!have_volume) return;
    const double similarity =
        KeptPlaneSimilarity(*read.volume, p->in_voxels.normal, p->in_voxels.offset);
    if (similarity < 0) return;
    p->has_similarity = true;
    p->proposal.found = true;
    p->proposal.similarity = similarity;
  }

  void Kept(VolumeProposal* p) {
    p->result = ProposalResult::kKept;
    p->reason = "exists; not replaced (use --force)";
    output_.Tell(p->point_file + " " + p->reason);
    kept_ = true;
    if (csv_) output_.Print(ProposalCsvLine(*p));
  }

  void Refused(VolumeProposal* p, const ReadStatus& status) {
    p->result = ProposalResult::kRefused;
    p->reason = status.message;
    output_.Fail(status);
    if (csv_) output_.Print(ProposalCsvLine(*p));
  }

  const ProposeSettings& settings_;
  const bool csv_;
  CommandOutput& output_;
  bool kept_ = false;
};

}  // namespace

int RunPropose(const MspCommand& command, CommandOutput& output) {
  // Named before any read: a point file already there is kept without reading its volume.
  // Only volumes have point files that could clash; the others are refused one by one below.
  std::vector<VolumeReference> volumes;
  std::vector<VolumeReference> readable;
  for (const std::string& path : command.files) {
    volumes.push_back(VolumeReferenceOfPath(path, SeriesLookup::kAskReader));
    if (volumes.back().kind != VolumeKind::kUnknown) readable.push_back(volumes.back());
  }
  const DestinationClash clash =
      FindDestinationClash(readable, MarksUnderFolder(command.propose.out_dir));
  if (!clash.first.empty()) {
    output.Fail({kMspWrongArguments, clash.first + " and " + clash.second + " would both write " +
                                         clash.destination + "; nothing written"});
    return output.Finish();
  }
  ProposeRun run(command, output);
  if (command.csv) output.Print(ProposalCsvHeader());
  for (const VolumeReference& volume : volumes) run.Volume(volume);
  return run.Finish();
}
