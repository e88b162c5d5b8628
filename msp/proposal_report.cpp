/*
 * Formats one volume's propose outcome either as an indented readable block or as a CSV line whose
 * columns follow ProposalCsvHeader. Both take every figure from VolumeProposal and let its flags
 * decide what is shown. Numbers go through FixedForDisplay or CsvNumber.
 */
#include "msp/proposal_report.h"

#include "marking/points/fixed_format.h"
#include "msp/report_format.h"

namespace {

constexpr int kSimilarityDecimals = 4;
constexpr int kSecondsDecimals = 2;

std::string ConfidenceText(const MidPlaneProposal& proposal) {
  const std::string similarity =
      "mirror similarity " + FixedForDisplay(proposal.similarity, kSimilarityDecimals);
  if (proposal.reliable()) return similarity + ", reliable\n";
  return similarity + ", unreliable (below " +
         FixedForDisplay(kReliableMirrorSimilarity, kSimilarityDecimals) +
         "): check the lines by eye\n";
}

const char* ResultName(ProposalResult result) {
  switch (result) {
    case ProposalResult::kWritten:
      return "written";
    case ProposalResult::kKept:
      return "kept";
    // Any other value, kRefused included, reads as refused.
    default:
      return "refused";
  }
}

// The four figures of a plane as CSV fields (each preceded by a comma), or four empty fields.
std::string PlaneCsv(const Plane& plane, bool present) {
  // Four commas make four empty fields, so an absent plane takes as many columns as a present one.
  if (!present) return ",,,,";
  std::string out;
  for (const double value : {plane.normal[0], plane.normal[1], plane.normal[2], plane.offset}) {
    out += "," + CsvNumber(value);
  }
  return out;
}

}  // namespace

std::string ProposalReportText(const VolumeProposal& p) {
  std::string out = p.volume + ": " + p.point_file + " written, " + std::to_string(p.range.slices) +
                    " slices from row " + std::to_string(p.range.first_row) + " to row " +
                    std::to_string(p.range.last_row) + "\n";
  if (!p.orientation.empty()) out += "  orientation: " + p.orientation + "\n";
  for (const std::string& note : p.notes) out += "  note:        " + note + "\n";
  out += "  voxels:      " + PlaneFiguresText(p.in_voxels.normal, p.in_voxels.offset) + " voxels\n";
  // When there are no millimetre figures, a line is printed only if a reason was recorded;
  // otherwise the line is left out.
  if (p.has_millimetres) {
    out += "  millimetres: " + PlaneFiguresText(p.in_millimetres.normal, p.in_millimetres.offset) +
           " mm\n";
  } else if (!p.no_millimetres.empty()) {
    out += "  millimetres: none, " + p.no_millimetres + "\n";
  }
  if (p.has_scanner) {
    out += "  scanner:     " + PlaneFiguresText(p.in_scanner.normal, p.in_scanner.offset) + " mm\n";
  }
  out += "  confidence:  " + ConfidenceText(p.proposal);
  out += "  time:        " + FixedForDisplay(p.seconds, kSecondsDecimals) + " s\n";
  return out;
}

std::string ProposalCsvHeader() {
  std::string header = "volume,point_file,result,slices,first_row,last_row,similarity,reliable";
  for (const char* space : {"voxel", "mm", "scanner"}) {
    for (const char* figure : {"nx", "ny", "nz", "offset"}) {
      header += std::string(",") + space + "_" + figure;
    }
  }
  // The header has 24 columns: eight leading ones, four for each of the three planes, then four
  // trailing ones. ProposalCsvLine must emit its fields in this same order.
  return header + ",seconds,reason,orientation,orientation_from\n";
}

std::string ProposalCsvLine(const VolumeProposal& p) {
  const bool written = p.result == ProposalResult::kWritten;
  std::string out = CsvField(p.volume) + "," + CsvField(p.point_file) + "," + ResultName(p.result);
  // A kept file has a plane only through has_plane; the slice count goes with the plane, so it is
  // blank whenever the plane is unknown.
  const bool plane = written || p.has_plane;
  out += "," + (plane ? std::to_string(p.range.slices) : std::string());
  if (written || p.has_rows) {
    out += "," + std::to_string(p.range.first_row) + "," + std::to_string(p.range.last_row);
  } else {
    out += ",,";
  }
  if (written || p.has_similarity) {
    out += "," + CsvNumber(p.proposal.similarity) + "," + (p.proposal.reliable() ? "yes" : "no");
  } else {
    out += ",,";
  }
  // The millimetre and scanner planes need both the plane and their own flag. Each absent plane
  // still yields four empty fields, so the later columns stay aligned.
  out += PlaneCsv(p.in_voxels, plane) + PlaneCsv(p.in_millimetres, plane && p.has_millimetres) +
         PlaneCsv(p.in_scanner, plane && p.has_scanner);
  // Seconds are given only for a written file; kept and refused lines leave the field empty.
  out += "," + (written ? CsvNumber(p.seconds) : std::string());
  return out + "," + CsvField(p.reason) + "," + p.orientation_name + "," + p.orientation_from +
         "\n";
}
