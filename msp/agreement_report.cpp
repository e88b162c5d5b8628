/*
 * Formats agree's results: a text block per volume, CSV rows per folder pair, and a closing
 * summary. AddMeasurements gathers, across volumes, each pair's angles and mean plane distances
 * into one PairMeasurements per pair index. AgreementSummaryText names entry i by
 * FolderPairs(folders.size())[i], so every volume's pairs must come in that order. Numbers in text
 * carry four decimals.
 */
#include "msp/agreement_report.h"

#include <algorithm>

#include "marking/points/fixed_format.h"
#include "msp/agreement_summary.h"
#include "msp/report_format.h"

namespace {

constexpr int kDecimals = 4;

std::string Fixed(double value) {
  return FixedForDisplay(value, kDecimals);
}

std::string PairName(size_t first, size_t second, const std::vector<RaterFolder>& folders) {
  return folders[first].rater + " and " + folders[second].rater;
}

const char* Unit(bool in_millimetres) {
  return in_millimetres ? "mm" : "voxels";
}

// "A, B" for the folders whose `marked` is `wanted`.
std::string Raters(const std::vector<RaterFolder>& folders, const std::vector<bool>& marked,
                   bool wanted) {
  std::string names;
  for (size_t i = 0; i < folders.size(); ++i) {
    // `marked` needs one flag per folder, in the folders' order.
    if (marked[i] != wanted) continue;
    names += (names.empty() ? "" : ", ") + folders[i].rater;
  }
  return names;
}

// Why a pair was not measured, one line for the CSV.
std::string PairReason(const VolumeAgreement& agreement, const PairAgreement& pair,
                       const std::vector<RaterFolder>& folders) {
  std::string reason;
  // Each folder of the pair adds either that it did not mark the file or its refusal message. An
  // empty message adds nothing, so a pair with no known reason gets an empty field.
  for (const size_t folder : {pair.first, pair.second}) {
    const std::string why = !agreement.marked[folder] ? "not marked by " + folders[folder].rater
                                                      : agreement.refusals[folder].message;
    if (!why.empty()) reason += (reason.empty() ? "" : "; ") + why;
  }
  return reason;
}

std::string FiguresText(const SummaryFigures& f) {
  return "median " + Fixed(f.median) + ", mean " + Fixed(f.mean) + ", 95th percentile " +
         Fixed(f.percentile95) + ", largest " + Fixed(f.largest);
}

std::string VolumesText(size_t count) {
  return std::to_string(count) + (count == 1 ? " volume" : " volumes");
}

std::string DistanceSummary(const std::vector<double>& distances, bool in_millimetres) {
  // A unit with no distances gets no line, so a pair measured only in voxels shows no millimetre
  // line.
  if (distances.empty()) return "";
  return std::string("  distance (") + Unit(in_millimetres) +
         "): " + FiguresText(Summarise(distances)) + " (" + VolumesText(distances.size()) + ")\n";
}

}  // namespace

std::string AgreementVolumeText(const VolumeAgreement& agreement,
                                const std::vector<RaterFolder>& folders) {
  std::string out = agreement.point_file + " (" +
                    (agreement.volume.empty() ? "in voxels: " + agreement.in_voxels_because
                                              : "volume " + agreement.volume) +
                    "):\n";
  for (const PairAgreement& pair : agreement.pairs) {
    // Only measured pairs get a line here. Refusals follow as "not measured" lines, and unmarked
    // folders come last.
    if (pair.result != PairResult::kMeasured) continue;
    const MarkingComparison& c = pair.comparison;
    out += "  " + PairName(pair.first, pair.second, folders) + ": angle " + Fixed(c.angle_degrees) +
           " degrees, ";
    // The angle is printed either way, but the distance only when the planes were measured.
    if (c.planes.measured) {
      out += "distance mean " + Fixed(c.planes.mean) + ", largest " + Fixed(c.planes.largest) +
             " " + Unit(c.in_millimetres) + "\n";
    } else {
      out += "distance not measured (a plane runs along the axis the other crosses)\n";
    }
  }
  for (const ReadStatus& refusal : agreement.refusals) {
    if (!refusal.ok()) out += "  not measured: " + refusal.message + "\n";
  }
  const std::string unmarked = Raters(folders, agreement.marked, false);
  if (!unmarked.empty()) out += "  not marked by " + unmarked + "\n";
  return out;
}

std::string AgreementCsvHeader() {
  return "point_file,volume,first,second,result,unit,angle_degrees,planes_mean_distance,"
         "planes_largest_distance,reason\n";
}

std::string AgreementCsvLines(const VolumeAgreement& agreement,
                              const std::vector<RaterFolder>& folders) {
  std::string out;
  for (const PairAgreement& pair : agreement.pairs) {
    out += CsvField(agreement.point_file) + "," + CsvField(agreement.volume) + "," +
           CsvField(folders[pair.first].rater) + "," + CsvField(folders[pair.second].rater) + ",";
    // An unmeasured row leaves the unit and the three number columns empty and puts the reason
    // last, so it still has ten fields.
    if (pair.result != PairResult::kMeasured) {
      out += std::string(pair.result == PairResult::kRefused ? "refused" : "missing") + ",,,,," +
             CsvField(PairReason(agreement, pair, folders)) + "\n";
      continue;
    }
    const MarkingComparison& c = pair.comparison;
    out += std::string("measured,") + (c.in_millimetres ? "mm," : "voxel,") +
           CsvNumber(c.angle_degrees) + ",";
    // Without a plane distance both distance fields stay empty. The trailing comma leaves the
    // reason empty on measured rows.
    out += c.planes.measured ? CsvNumber(c.planes.mean) + "," + CsvNumber(c.planes.largest)
                             : std::string(",");
    out += ",\n";
  }
  return out;
}

void AddMeasurements(const VolumeAgreement& agreement, std::vector<PairMeasurements>* pairs) {
  // The list grows to the most pairs any volume has and never shrinks. A volume's pair i always
  // adds to entry i.
  pairs->resize(std::max(pairs->size(), agreement.pairs.size()));
  for (size_t i = 0; i < agreement.pairs.size(); ++i) {
    const PairAgreement& pair = agreement.pairs[i];
    if (pair.result != PairResult::kMeasured) continue;
    PairMeasurements& into = (*pairs)[i];
    into.angles.push_back(pair.comparison.angle_degrees);
    // An angle counts even when the distance was not measured, so a pair's angle count can exceed
    // its distance counts. Distances are kept apart by unit so that millimetres and voxels are
    // never summarised together.
    if (!pair.comparison.planes.measured) continue;
    (pair.comparison.in_millimetres ? into.millimetres : into.voxels)
        .push_back(pair.comparison.planes.mean);
  }
}

std::string AgreementSummaryText(const std::vector<RaterFolder>& folders,
                                 const std::vector<PairMeasurements>& pairs,
                                 const std::map<std::string, std::vector<bool>>& marked) {
  std::string out = "Summary:\n";
  const std::vector<std::pair<size_t, size_t>> folder_pairs = FolderPairs(folders.size());
  for (size_t i = 0; i < folder_pairs.size(); ++i) {
    // A pair beyond the collected list is reported with zero volumes measured.
    const PairMeasurements none;
    const PairMeasurements& m = i < pairs.size() ? pairs[i] : none;
    out += PairName(folder_pairs[i].first, folder_pairs[i].second, folders) + ": " +
           VolumesText(m.angles.size()) + " measured\n";
    if (m.angles.empty()) continue;
    out += "  angle (degrees): " + FiguresText(Summarise(m.angles)) + "\n";
    out += DistanceSummary(m.millimetres, true) + DistanceSummary(m.voxels, false);
  }
  std::string partly;
  for (const auto& [point_file, by] : marked) {
    // Files marked in every folder are skipped. The rest list who marked them and who did not.
    if (std::count(by.begin(), by.end(), true) == static_cast<long>(by.size())) continue;
    partly += "  " + point_file + ": marked by " + Raters(folders, by, true) + " (not by " +
              Raters(folders, by, false) + ")\n";
  }
  if (!partly.empty()) out += "Marked in only some folders:\n" + partly;
  return out;
}
