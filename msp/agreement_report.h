#pragma once
// agree's output: a block per volume and a summary per pair of folders, or one CSV line per
// volume and pair under a header line. Numbers never depend on the process locale.
#include <map>
#include <string>
#include <vector>

#include "msp/volume_agreement.h"

// One volume's block: its point file and where it was measured, a line per measured pair, the
// point files not fitted and the folders without one.
std::string AgreementVolumeText(const VolumeAgreement& agreement,
                                const std::vector<RaterFolder>& folders);

std::string AgreementCsvHeader();
// One line per pair of folders: measured, refused (the files' reasons) or missing (who did not
// mark the volume).
std::string AgreementCsvLines(const VolumeAgreement& agreement,
                              const std::vector<RaterFolder>& folders);

// The measurements of one pair of folders over the study, in the order of the pairs of a
// VolumeAgreement.
struct PairMeasurements {
  std::vector<double> angles;       // degrees
  std::vector<double> millimetres;  // mean distance between the planes, volumes found
  std::vector<double> voxels;       // the same, volumes not found
};

// Adds the measured pairs of `agreement` to `pairs` (sized on first use).
void AddMeasurements(const VolumeAgreement& agreement, std::vector<PairMeasurements>* pairs);

// The summary: per pair of folders the count, median, mean, 95th percentile and largest of the
// angle and of the distance (apart for millimetres and voxels), then the point files of `marked`
// (as MarkedByFolder gives them) that some folders do not hold, with who holds them.
std::string AgreementSummaryText(const std::vector<RaterFolder>& folders,
                                 const std::vector<PairMeasurements>& pairs,
                                 const std::map<std::string, std::vector<bool>>& marked);
