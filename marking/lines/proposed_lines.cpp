/*
 * Works out where a plane given in stored voxel coordinates crosses each marked slice, moves the
 * lines' end points there, and turns a mid-plane estimate into text for the user. ProposeLines
 * checks the axes and measures the volume with its own voxel sizes or with 1 mm cubes. It then
 * asks ProposeMidPlane for a plane across the axis the columns run along, and hands the plane to
 * PlaceLinesOnPlane, which calls PlaneColumnAt for every end point. DescribeProposal reads the
 * proposal and whether placing succeeded. It repeats HasUsableVoxelSizes on the same volume, so
 * its cube note matches what was measured.
 */
#include "marking/lines/proposed_lines.h"

#include <cmath>
#include <vector>

#include "marking/points/fixed_format.h"

bool PlaneColumnAt(const double normal[3], double offset, const SliceAxes& axes, StoredSize stored,
                   double row, double slice, double* column) {
  // The plane's value along the row is affine in the column: solve value(column) = 0.
  auto value = [&](double col) {
    double xyz[3];
    SliceToStored(axes, stored, col, row, slice, xyz);
    return normal[0] * xyz[0] + normal[1] * xyz[1] + normal[2] * xyz[2] - offset;
  };
  // Two evaluations fix the line. For example, a value of 4 at column 0 and 2 at column 1 gives a
  // slope of -2, so the column is -4 / -2 = 2.
  const double at0 = value(0.0);
  const double per_column = value(1.0) - at0;
  // A slope below 1e-9 per column counts as none, so a plane running along the rows gives false
  // and leaves *column unset.
  if (std::fabs(per_column) < 1e-9) return false;
  *column = -at0 / per_column;
  return true;
}

namespace {

// Rounds halves upward with floor(x + 0.5), then clamps to the slice. For example, with ncols 10:
// 3.5 gives 4, -2.7 gives 0 and 12.2 gives 9.
double WholeColumnWithin(double column, int ncols) {
  const double rounded = std::floor(column + 0.5);
  if (rounded < 0.0) return 0.0;
  if (rounded > ncols - 1) return ncols - 1;
  return rounded;
}

}  // namespace

bool PlaceLinesOnPlane(const double normal[3], double offset, const SliceAxes& axes,
                       StoredSize stored, SliceLine* lines, int count) {
  const int ncols = SliceColumns(axes, stored);
  std::vector<double> upper(count), lower(count);
  // Every column is solved before any line is written, so a failure at any end point returns with
  // all lines untouched.
  for (int i = 0; i < count; ++i) {
    if (!PlaneColumnAt(normal, offset, axes, stored, lines[i].upper_row, lines[i].slice,
                       &upper[i]) ||
        !PlaneColumnAt(normal, offset, axes, stored, lines[i].lower_row, lines[i].slice, &lower[i]))
      return false;
  }
  for (int i = 0; i < count; ++i) {
    lines[i].upper_col = WholeColumnWithin(upper[i], ncols);
    lines[i].lower_col = WholeColumnWithin(lower[i], ncols);
  }
  return true;
}

const char kCubicVoxelsNote[] =
    "the volume's voxel sizes are not all above 0; its voxels were taken as 1 mm cubes";

bool HasUsableVoxelSizes(const VolumeSamples& volume) {
  // The negated test also rejects NaN, because every comparison with NaN is false. Zero and
  // negative sizes are rejected as well.
  for (double size : volume.voxel_mm)
    if (!(std::isfinite(size) && size > 0)) return false;
  return true;
}

VolumeSamples MeasuredSamples(const VolumeSamples& volume) {
  VolumeSamples measured = volume;
  if (!HasUsableVoxelSizes(volume)) {
    // One unusable size replaces all three. For example, (0.9, 0, 1.2) becomes (1, 1, 1), so the
    // axes are never mixed between measured and unit sizes.
    for (double& size : measured.voxel_mm) size = 1.0;
  }
  return measured;
}

bool ProposeLines(const VolumeSamples& volume, const SliceAxes& axes, SliceLine* lines, int count,
                  MidPlaneProposal* proposal) {
  // Refused before any estimate, with a fresh proposal that carries only the refusal reason.
  if (!IsValidSliceAxes(axes)) {
    *proposal = MidPlaneProposal();
    proposal->refusal = "the marked slices do not run along three different axes of the volume";
    return false;
  }
  *proposal = ProposeMidPlane(MeasuredSamples(volume), axes.column.axis);
  if (!proposal->found) return false;
  const StoredSize stored{{volume.size[0], volume.size[1], volume.size[2]}};
  return PlaceLinesOnPlane(proposal->normal, proposal->offset, axes, stored, lines, count);
}

ProposalNotice DescribeProposal(const VolumeSamples& volume, const MidPlaneProposal& proposal,
                                bool placed, int count) {
  if (!proposal.found) {
    return {"Proposal: no midline found: " + proposal.refusal + "; the lines are unchanged\n",
            "No midline found"};
  }
  ProposalNotice notice;
  // The cube note comes first in the log, ahead of the similarity, and only when MeasuredSamples
  // would have replaced the sizes.
  if (!HasUsableVoxelSizes(volume))
    notice.log = std::string("Proposal: ") + kCubicVoxelsNote + "\n";
  notice.log += "Proposal: mirror similarity " + FixedForDisplay(proposal.similarity, 2) + "\n";
  // A plane was found but could not be placed, so the status matches the not-found case while the
  // log still gives the similarity.
  if (!placed) {
    notice.log +=
        "Proposal: the proposed plane crosses no single column of the slices; the lines "
        "are unchanged\n";
    notice.status = "No midline found";
    return notice;
  }
  notice.log += "Proposal: lines of all " + std::to_string(count) +
                " slices moved onto the proposed midline\n";
  notice.status = "Midline proposed";
  // An unreliable proposal keeps the lines as placed and only adds the warning to both the log and
  // the status.
  if (!proposal.reliable()) {
    notice.log += "Proposal: below " + FixedForDisplay(kReliableMirrorSimilarity, 2) +
                  " the proposal is unreliable: check every line closely\n";
    notice.status = "Midline proposed, unreliable: check every line closely";
  }
  return notice;
}
