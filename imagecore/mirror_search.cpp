#include "imagecore/mirror_search.h"

#include <algorithm>
#include <cmath>

#include "imagecore/simplex_search.h"
#include "imagecore/two_halves.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The coarse grid: tilts and shifts in steps that the coarsest level's peak cannot slip between
// (on real heads it falls by a third only 10 degrees or 6 mm away from the best plane).
constexpr double kTiltReach = 30.0, kTiltStep = 7.5;
constexpr double kShiftReach = 15.0, kShiftStep = 5.0;
// How many of the grid's local maxima are climbed on the coarsest level (those within
// kGridRivalShare of the best), and how many of the climbs go on to each finer level but the
// finest (those within kRivalShare of the best). A grid point may lie a few degrees from its peak,
// so the grid's share is the wider.
constexpr size_t kCoarseStarts = 4;
constexpr size_t kFinerStarts = 2;
constexpr double kGridRivalShare = 0.75;
constexpr double kRivalShare = 0.9;
constexpr int kMaxEvaluations = 150;
constexpr double kTiltLimit = 45.0;

struct Candidate {
  double at[3];
  double value;
};

// A level's typical voxel size: the geometric mean of its three.
double MeanVoxelMm(const MirrorLevel& level) {
  return std::cbrt(level.voxel_mm[0] * level.voxel_mm[1] * level.voxel_mm[2]);
}

// The best few local maxima of the similarity over the grid of tilts and shifts.
std::vector<Candidate> GridMaxima(const MirrorComparison& coarse, const PlaneFrame& frame) {
  const int tilts = static_cast<int>(std::lround(2 * kTiltReach / kTiltStep)) + 1;
  const int shifts = static_cast<int>(std::lround(2 * kShiftReach / kShiftStep)) + 1;
  auto index = [&](int a, int b, int s) { return (a * tilts + b) * shifts + s; };
  std::vector<double> value(size_t(tilts) * tilts * shifts);
  SplitInTwo(static_cast<int64_t>(value.size()), 2, [&](int, int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) {
      const int a = static_cast<int>(i / (tilts * shifts)),
                b = static_cast<int>(i / shifts % tilts), s = static_cast<int>(i % shifts);
      const double p[3] = {-kTiltReach + a * kTiltStep, -kTiltReach + b * kTiltStep,
                           -kShiftReach + s * kShiftStep};
      value[index(a, b, s)] = coarse.Similarity(FramePlane(frame, p));
    }
  });
  std::vector<Candidate> maxima;
  for (int a = 0; a < tilts; ++a)
    for (int b = 0; b < tilts; ++b)
      for (int s = 0; s < shifts; ++s) {
        const double here = value[index(a, b, s)];
        bool highest = here > 0;
        for (int da = -1; da <= 1 && highest; ++da)
          for (int db = -1; db <= 1 && highest; ++db)
            for (int ds = -1; ds <= 1 && highest; ++ds) {
              const int na = a + da, nb = b + db, ns = s + ds;
              if (na < 0 || nb < 0 || ns < 0 || na >= tilts || nb >= tilts || ns >= shifts)
                continue;
              highest = value[index(na, nb, ns)] <= here;
            }
        if (highest)
          maxima.push_back({{-kTiltReach + a * kTiltStep, -kTiltReach + b * kTiltStep,
                             -kShiftReach + s * kShiftStep},
                            here});
      }
  std::sort(maxima.begin(), maxima.end(),
            [](const Candidate& x, const Candidate& y) { return x.value > y.value; });
  return maxima;
}

// Keeps, of candidates sorted best first, at most `keep` whose value is within `share` of the
// best's.
void KeepRivals(size_t keep, double share, std::vector<Candidate>* candidates) {
  if (candidates->empty()) return;
  const double floor = share * candidates->front().value;
  size_t rivals = 1;
  while (rivals < std::min(keep, candidates->size()) && (*candidates)[rivals].value >= floor)
    ++rivals;
  candidates->resize(rivals);
}

// Climbs each candidate on `level` with steps and a tolerance that suit its voxels; the results
// best first, a climb that ends where a better one did dropped.
std::vector<Candidate> Climb(const MirrorComparison& level, const PlaneFrame& frame,
                             const std::vector<Candidate>& starts) {
  const double voxel = MeanVoxelMm(level.level());
  const double step[3] = {0.5 * voxel, 0.5 * voxel, 0.5 * voxel};
  const double tolerance[3] = {0.05 * voxel, 0.05 * voxel, 0.05 * voxel};
  // Beyond kTiltLimit the plane is no longer near the left-right axis: the climb is kept out.
  auto similarity = [&](const double* p) {
    if (std::fabs(p[0]) > kTiltLimit || std::fabs(p[1]) > kTiltLimit) return -1.0;
    return level.Similarity(FramePlane(frame, p));
  };
  // The climbs are independent: each half of the starts on its own core.
  std::vector<Candidate> climbed(starts.size());
  SplitInTwo(static_cast<int64_t>(starts.size()), 2, [&](int, int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) {
      const SimplexResult r =
          MaximiseBySimplex(similarity, starts[i].at, step, tolerance, kMaxEvaluations);
      climbed[i] = {{r.at[0], r.at[1], r.at[2]}, r.value};
    }
  });
  std::sort(climbed.begin(), climbed.end(),
            [](const Candidate& x, const Candidate& y) { return x.value > y.value; });
  std::vector<Candidate> distinct;
  for (const Candidate& c : climbed) {
    bool repeated = false;
    for (const Candidate& d : distinct)
      repeated = repeated ||
                 (std::fabs(c.at[0] - d.at[0]) < voxel && std::fabs(c.at[1] - d.at[1]) < voxel &&
                  std::fabs(c.at[2] - d.at[2]) < voxel);
    if (!repeated) distinct.push_back(c);
  }
  return distinct;
}

}  // namespace

MmPlane FramePlane(const PlaneFrame& frame, const double tilts_and_shift[3]) {
  const int lr = frame.left_right_axis;
  const int first = lr == 0 ? 1 : 0, second = lr == 2 ? 1 : 2;
  double n[3];
  n[lr] = 1.0;
  n[first] = std::tan(tilts_and_shift[0] * kPi / 180);
  n[second] = std::tan(tilts_and_shift[1] * kPi / 180);
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  MmPlane plane;
  plane.offset = tilts_and_shift[2];
  for (int i = 0; i < 3; ++i) {
    plane.normal[i] = n[i] / length;
    plane.offset += plane.normal[i] * frame.centre_mm[i];
  }
  return plane;
}

MirrorFit SearchMirrorPlane(const std::vector<MirrorComparison>& levels, const PlaneFrame& frame) {
  MirrorFit fit;
  std::vector<Candidate> candidates = GridMaxima(levels.back(), frame);
  if (candidates.empty()) return fit;
  KeepRivals(kCoarseStarts, kGridRivalShare, &candidates);
  for (size_t l = levels.size(); l-- > 0;) {
    candidates = Climb(levels[l], frame, candidates);
    KeepRivals(l == 1 ? 1 : kFinerStarts, kRivalShare, &candidates);
  }
  const Candidate& best = candidates.front();
  fit.plane = FramePlane(frame, best.at);
  fit.similarity = best.value;
  return fit;
}
