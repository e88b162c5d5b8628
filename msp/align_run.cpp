/*
 * Runs align on one volume through AlignRun. Volume works out the output paths and stops when one
 * exists without --force. It then reads the volume, gathers the plane's points from the proposal
 * or a point file, fits the alignment and writes the three outputs. Each early way out goes
 * through Kept or Refused, which set the result and reason and print a CSV line under --csv. Only
 * a written volume gets the readable block. Finish turns an otherwise clean run with a kept output
 * into kMspPointFileKept.
 */
#include "msp/align_run.h"

#include "marking/align/alignment_export.h"
#include "marking/files/safe_file_write.h"
#include "marking/open/volume_for_marking.h"
#include "marking/place/marks_place.h"
#include "msp/align_report.h"
#include "msp/command_volume.h"
#include "msp/marking_planes.h"
#include "msp/msp_run.h"
#include "msp/point_file_destination.h"
#include "msp/proposed_marking.h"

namespace {

const char kNothingWritten[] = "; nothing written";

class AlignRun {
 public:
  AlignRun(const MspCommand& command, CommandOutput& output)
      : settings_(command.align), csv_(command.csv), output_(output) {}

  void Volume(const std::string& path) {
    VolumeAlignment o;
    o.volume = path;
    o.header_only = settings_.header_only;
    const VolumeReference volume = VolumeReferenceOfPath(path, SeriesLookup::kAskReader);
    const AlignmentOutputs outputs = AlignmentOutputsOf(
        settings_.out_prefix.empty() ? AlignmentPrefixBeside(volume) : settings_.out_prefix);
    o.transform_itk = outputs.transform_itk;
    o.transform_flirt = outputs.transform_flirt;
    o.aligned = outputs.aligned;
    // This is checked before the volume is read, so an existing output costs no reading.
    // AnyOutputExists has already told each existing output, so Kept is called without a message.
    if (!settings_.force && AnyOutputExists(&o)) return Kept(&o);

    VolumeGeometry grid;
    const ReadStatus read = ReadCommandVolume(path, &grid);
    if (!read.ok()) return Refused(&o, read);
    std::vector<VoxelPoint> points;
    if (!PlanePoints(path, volume, grid, &o, &points)) return;
    const std::string no_plane = AlignPlane(points, grid, &o.alignment);
    if (!no_plane.empty()) {
      return Refused(&o, {kMspPointFileRefused, o.plane_from + ": " + no_plane + kNothingWritten});
    }
    if (!settings_.out_prefix.empty()) {
      const std::string problem = CreateParentFolders(o.transform_itk);
      if (!problem.empty()) return Refused(&o, {kMspOutputFailed, problem});
    }
    std::string message;
    const AlignedForm form = settings_.header_only ? AlignedForm::kHeaderOnly
                                                   : AlignedForm::kResampled;
    // Receives --force again, so an output that appears after the earlier check comes back as
    // kKept with its path in `message`.
    switch (WriteAlignmentOutputs(volume, grid, o.alignment, form, outputs, settings_.force,
                                  &message)) {
      case AlignedWrite::kWritten:
        break;
      case AlignedWrite::kKept:
        return Kept(&o, message);
      case AlignedWrite::kUnreadable:
        return Refused(&o, {kMspVolumeRefused, message + kNothingWritten});
      // Any other result, a failed write among them, is reported as kMspOutputFailed.
      default:
        return Refused(&o, {kMspOutputFailed, message});
    }
    o.result = AlignResult::kWritten;
    output_.Print(csv_ ? AlignCsvLine(o) : AlignReportText(o));
  }

  int Finish() {
    const int status = output_.Finish();
    // A kept output turns only a clean finish into kMspPointFileKept; any failure status already
    // reported through output_ is returned instead.
    return status == kMspDone && kept_ ? kMspPointFileKept : status;
  }

 private:
  // The points whose plane is aligned: the proposal's lines' end points, or the marks'.
  bool PlanePoints(const std::string& path, const VolumeReference& volume,
                   const VolumeGeometry& grid, VolumeAlignment* o,
                   std::vector<VoxelPoint>* points) {
    if (settings_.propose) {
      o->plane_from = "the proposal";
      OpenedVolume read;
      const ReadStatus status = ReadVolumeForMarking(path, nullptr, &read);
      if (!status.ok()) {
        Refused(o, {kMspVolumeRefused, status.message});
        return false;
      }
      MarkedVolume& marked = *read.volume;
      // Volumes whose header gives no orientation are taken as sagittal.
      SetMarkedSliceAxes(&marked, read.orientation_given ? read.header_axes
                                                         : SliceAxesFor(Orientation::kSagittal));
      // The range comes from ysize alone, since align takes no --slices or --rows.
      const MarkedRange range = DefaultMarkedRange(marked.ysize);
      const ProposedMarking marking = ProposeMarking(marked, range);
      if (!marking.placed) {
        // A plane that was found but could not be placed is told apart from no plane at all; in
        // the latter case the plane's own refusal text is passed on.
        const std::string why = marking.plane.found
                                    ? "the proposed plane crosses no single column of a slice"
                                    : marking.plane.refusal;
        Refused(o, {kMspPointFileRefused,
                    path + ": no midline found (" + why + ")" + kNothingWritten});
        return false;
      }
      *points = MarkedVoxels(marking.lines.data(), range.slices, marked.axes, marked.stored);
      return true;
    }
    // Without --marks, the point file is the one that the place of marks beside the volume names.
    o->plane_from = settings_.marks.empty()
                        ? PlaceOfMarks(volume, MarksBesideVolume()).point_file
                        : settings_.marks;
    if (!IdentifyFile(o->plane_from).exists) {
      Refused(o, {kMspPointFileRefused,
                  path + ": no marks at " + o->plane_from +
                      " (mark the volume, or give --marks or --propose)" + kNothingWritten});
      return false;
    }
    MarkingPlanes planes;
    const ReadStatus status = FitMarkingPlanes(o->plane_from, &grid, &planes);
    if (!status.ok()) {
      // The fit's own exit status is passed on, rather than kMspPointFileRefused.
      Refused(o, {status.exit_status, status.message + kNothingWritten});
      return false;
    }
    *points = planes.voxels;
    return true;
  }

  bool AnyOutputExists(VolumeAlignment* o) {
    bool any = false;
    // Every output is checked, not only the first, so each existing one is told.
    for (const std::string* file : {&o->transform_itk, &o->transform_flirt, &o->aligned}) {
      if (IdentifyFile(*file).exists) {
        output_.Tell(*file + " exists; not replaced (use --force)");
        any = true;
      }
    }
    return any;
  }

  // An output exists: told already, or `appeared` when one appeared during the run.
  void Kept(VolumeAlignment* o, const std::string& appeared = "") {
    o->result = AlignResult::kKept;
    // The reason is the same whether the output existed before the run or appeared while writing.
    o->reason = "an output exists; not replaced (use --force)";
    if (!appeared.empty()) output_.Tell(appeared + " exists; not replaced (use --force)");
    kept_ = true;
    if (csv_) output_.Print(AlignCsvLine(*o));
  }

  void Refused(VolumeAlignment* o, const ReadStatus& status) {
    o->result = AlignResult::kRefused;
    o->reason = status.message;
    output_.Fail(status);
    if (csv_) output_.Print(AlignCsvLine(*o));
  }

  const AlignSettings& settings_;
  const bool csv_;
  CommandOutput& output_;
  bool kept_ = false;
};

}  // namespace

int RunAlign(const MspCommand& command, CommandOutput& output) {
  AlignRun run(command, output);
  if (command.csv) output.Print(AlignCsvHeader());
  // Takes the only file, since the parser refuses any other count.
  run.Volume(command.files.front());
  return run.Finish();
}
