/*
 * Returns the mirror similarity that a point file's sidecar records, but only when the sidecar
 * marks a proposal that carries one.
 */
#include "msp/proposal_similarity.h"

#include "marking/place/marks_place.h"
#include "marking/study/marking_sidecar.h"

bool ProposalSimilarity(const std::string& point_file, double* similarity) {
  MarkingSidecar sidecar;
  std::string error;
  if (!ReadSidecar(SidecarOf(point_file), &sidecar, &error) || !sidecar.proposal ||
      !sidecar.has_similarity)
    return false;
  *similarity = sidecar.similarity;
  return true;
}
