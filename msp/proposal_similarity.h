#pragma once
// The mirror similarity that propose records in a proposal's sidecar.
#include <string>

// True, with *similarity, when the sidecar of the point file at `point_file` is a proposal's
// that records its mirror similarity; false for a rater's marks, an older proposal, or no sidecar.
bool ProposalSimilarity(const std::string& point_file, double* similarity);
