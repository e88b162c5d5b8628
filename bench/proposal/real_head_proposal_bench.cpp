// The automatic proposal on real heads: its accuracy on the Colin27 templates moved by many random
// rigid motions, and its speed on a 256^3 and a 512 x 512 x 300 head beside the time to open each.
//
//   real_head_proposal_bench [REAL_HEADS_DIR] [--speed-only] [benchmark options]
//
// REAL_HEADS_DIR (default: the build's real_heads folder) holds ch2.nii.gz (the whole head at 1 mm)
// and ch2better.nii.gz (the brain at 0.5 mm), fetched by scripts/fetch_real_heads.sh.
//
// The true plane. A real head is not exactly symmetric, and a template's x = 0 need not be its
// plane of symmetry, so each template's plane is measured: the plane of greatest mirror similarity
// of the template as stored, at its full resolution and over all its head voxels (not a sample),
// found by a grid about the proposal and two downhill-simplex climbs to 0.005 degree and mm. How
// far it lies from the header's x = 0 is printed. The true plane of a moved copy is that plane
// moved with the head, and a proposal is measured against it by the angle between the two planes
// and their distance at the head's centre.
//
// The copies: roll and yaw within +-12 degrees, pitch within +-20 and shifts within +-5 mm (a
// fixed seed), resampled by cubic convolution into a grid of the template's extent, thick voxels
// averaging the template across their thickness; a smooth bias field of +-20 % and Gaussian noise
// of 4 % of the head's bright intensity where named (40 % and 12 % where strong); 8-bit samples,
// as the marking window holds them.
//
// Speed: the proposal for a 256^3 head at 1 mm and a 512 x 512 x 300 brain at 0.5 mm (the
// templates moved by the largest motion above, with bias and noise), beside opening each from a
// 16-bit SCN file into the marked volume as the window does, and beside the same proposal held to
// one core, in the same run. The time of the fastest repetition is given in wall-clock and in
// processor time (both cores'), with the slowest for the spread: on a shared machine the
// wall-clock includes the waits for a core. --speed-only leaves out the accuracy (and the true
// planes' search, which takes minutes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_run.h"
#include "fastest_reporter.h"
#include "imagecore/head_extent.h"
#include "imagecore/mirror_levels.h"
#include "imagecore/mirror_search.h"
#include "imagecore/msp_proposal.h"
#include "imagecore/scn_file.h"
#include "imagecore/simplex_search.h"
#include "imagecore/two_halves.h"
#include "marking/open/marked_volume_open.h"
#include "tilted_head.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Template {
  const char* file;
  SourceHead head;
  MmPlane plane;  // the true plane, in the template's millimetres
};

// --- the true plane ---------------------------------------------------------------------------

// The tilts and shift of `plane` in `frame` (see mirror_search.h).
void FrameParameters(const PlaneFrame& frame, const MmPlane& plane, double p[3]) {
  const int lr = frame.left_right_axis, first = lr == 0 ? 1 : 0, second = lr == 2 ? 1 : 2;
  const double sign = plane.normal[lr] < 0 ? -1.0 : 1.0;
  p[0] = std::atan(plane.normal[first] / plane.normal[lr]) * 180 / kPi;
  p[1] = std::atan(plane.normal[second] / plane.normal[lr]) * 180 / kPi;
  p[2] = sign * plane.offset;
  for (int i = 0; i < 3; ++i) p[2] -= sign * plane.normal[i] * frame.centre_mm[i];
}

MmPlane TruePlane(const SourceHead& head) {
  // The templates hold whole numbers.
  const std::vector<int> stored(head.values.begin(), head.values.end());
  const VolumeSamples samples{stored.data(),
                              4,
                              {head.size[0], head.size[1], head.size[2]},
                              {head.voxel_mm[0], head.voxel_mm[1], head.voxel_mm[2]}};
  const MidPlaneProposal proposal = ProposeMidPlane(samples, 0);
  const double finest = std::min({head.voxel_mm[0], head.voxel_mm[1], head.voxel_mm[2]});
  const HeadExtent extent = FindHead(samples);
  const int low[3] = {0, 0, 0};
  const int high[3] = {head.size[0] - 1, head.size[1] - 1, head.size[2] - 1};
  MirrorLevel full = FinestMirrorLevel(samples, low, high, finest, 1e12);
  ComputeEdges(&full, 0);
  const MirrorComparison all(full, extent.threshold, int64_t(1) << 40);
  PlaneFrame frame;
  for (int i = 0; i < 3; ++i) frame.centre_mm[i] = extent.centre_mm[i];
  auto similarity = [&](const double* p) { return all.Similarity(FramePlane(frame, p)); };

  double start[3], best[3], best_value = -1;
  FrameParameters(frame, VoxelPlaneInMm(proposal.normal, proposal.offset, samples.voxel_mm), start);
  for (int k = 0; k < 27; ++k) {
    const double p[3] = {start[0] + 0.5 * (k % 3 - 1), start[1] + 0.5 * (k / 3 % 3 - 1),
                         start[2] + 0.5 * (k / 9 - 1)};
    const double value = similarity(p);
    if (value > best_value) {
      best_value = value;
      std::copy(p, p + 3, best);
    }
  }
  const double step[3] = {0.3, 0.3, 0.3}, tolerance[3] = {0.005, 0.005, 0.005};
  SimplexResult climb = MaximiseBySimplex(similarity, best, step, tolerance, 1000);
  climb = MaximiseBySimplex(similarity, climb.at, step, tolerance, 1000);
  std::printf("  %lld head voxels compared; mirror similarity %.4f\n",
              static_cast<long long>(all.points()), climb.value);
  return FramePlane(frame, climb.at);
}

bool LoadTemplate(const std::string& dir, bool speed_only, Template* t) {
  std::string error;
  if (!ReadSourceHead(dir + "/" + t->file, &t->head, &error)) {
    std::fprintf(stderr, "real_head_proposal_bench: %s\n", error.c_str());
    return false;
  }
  if (speed_only) return true;
  std::printf("%s (%d x %d x %d voxels of %.2f mm): true plane by exhaustive search\n", t->file,
              t->head.size[0], t->head.size[1], t->head.size[2], t->head.voxel_mm[0]);
  t->plane = TruePlane(t->head);
  const PlaneError from_x0 = ComparePlanes(t->plane, t->head.header_midline, t->head.centre_mm);
  std::printf(
      "  normal (%.5f, %.5f, %.5f), offset %.3f mm; from the header's x = 0: %.3f deg, %.3f mm at "
      "the head's centre\n",
      t->plane.normal[0], t->plane.normal[1], t->plane.normal[2], t->plane.offset,
      from_x0.angle_deg, from_x0.distance_mm);
  return true;
}

// --- accuracy ---------------------------------------------------------------------------------

struct Variant {
  const char* name;
  int template_index;  // 0: ch2 (1 mm head), 1: ch2better (0.5 mm brain)
  CopyLayout layout;   // voxel sizes of 0 take the template's
  double bias_share;   // of the bias field (+-)
  double noise_share;  // of the head's bright intensity
  double lesion_mm;    // radius of a bright ball in the left hemisphere (0: none)
  int cases;
};

const Variant kVariants[] = {
    {"1 mm", 0, {{0, 1, 2}, {0, 0, 0}, {0, 0, 0}}, 0, 0, 0, 12},
    {"1 mm, bias and noise", 0, {{0, 1, 2}, {0, 0, 0}, {0, 0, 0}}, 0.2, 0.04, 0, 12},
    {"1 mm, strong bias (40 %) and noise (12 %)",
     0,
     {{0, 1, 2}, {0, 0, 0}, {0, 0, 0}},
     0.4,
     0.12,
     0,
     6},
    {"1 mm stored sagittal, bias, noise", 0, {{1, 2, 0}, {0, 0, 0}, {0, 0, 0}}, 0.2, 0.04, 0, 12},
    {"1 mm stored coronal, lesion, bias, noise",
     0,
     {{0, 2, 1}, {0, 0, 0}, {0, 0, 0}},
     0.2,
     0.04,
     12,
     12},
    {"1x1x3 mm axial, bias and noise", 0, {{0, 1, 2}, {1, 1, 3}, {0, 0, 0}}, 0.2, 0.04, 0, 12},
    {"1x1x3 mm sagittal, bias and noise", 0, {{1, 2, 0}, {1, 1, 3}, {0, 0, 0}}, 0.2, 0.04, 0, 12},
    {"0.5 mm brain, bias and noise", 1, {{0, 1, 2}, {0, 0, 0}, {0, 0, 0}}, 0.2, 0.04, 0, 6},
};

// Similarity of `copy` across the true plane moved off by `degrees` (a tilt about the head's
// centre, towards the copy's first axis other than the left-right one) and `mm` along its normal.
double SimilarityOff(const HeadCopy& copy, MmPlane plane, const double centre[3], double degrees,
                     double mm) {
  const int lr = copy.left_right_axis, first = lr == 0 ? 1 : 0;
  double from_centre = plane.offset;
  for (int i = 0; i < 3; ++i) from_centre -= plane.normal[i] * centre[i];
  const double a = degrees * kPi / 180;
  const double n_lr = plane.normal[lr], n_first = plane.normal[first];
  plane.normal[lr] = std::cos(a) * n_lr - std::sin(a) * n_first;
  plane.normal[first] = std::sin(a) * n_lr + std::cos(a) * n_first;
  plane.offset = from_centre + mm;
  for (int i = 0; i < 3; ++i) plane.offset += plane.normal[i] * centre[i];
  double normal[3], offset;
  MmPlaneInVoxels(plane, copy.voxel_mm, normal, &offset);
  return MirrorSimilarityAcross(copy.samples(), lr, normal, offset);
}

struct Tally {
  // Per case: the errors, the similarity reached, and the largest similarity across the true
  // plane tilted or shifted by 3 (near) and by 10 (far) degrees or mm.
  std::vector<double> angle, distance, similarity, near, far;
  void Add(const Tally& t) {
    for (auto [to, from] : {std::pair{&angle, &t.angle},
                            {&distance, &t.distance},
                            {&similarity, &t.similarity},
                            {&near, &t.near},
                            {&far, &t.far}})
      to->insert(to->end(), from->begin(), from->end());
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

void PrintSummary(const char* name, const Tally& t) {
  const double worst_angle = *std::max_element(t.angle.begin(), t.angle.end());
  const double worst_distance = *std::max_element(t.distance.begin(), t.distance.end());
  const bool met = Median(t.angle) <= 0.3 && worst_angle <= 1.0 && Median(t.distance) <= 0.3 &&
                   worst_distance <= 1.0;
  std::printf(
      "  %-42s angle median %.3f worst %.3f deg | distance median %.3f worst %.3f mm | %s\n"
      "  %-42s similarity %.2f..%.2f; 3 deg or mm off at most %.2f, 10 off at most %.2f\n",
      name, Median(t.angle), worst_angle, Median(t.distance), worst_distance,
      met ? "met" : "MISSED", "", *std::min_element(t.similarity.begin(), t.similarity.end()),
      *std::max_element(t.similarity.begin(), t.similarity.end()),
      *std::max_element(t.near.begin(), t.near.end()),
      *std::max_element(t.far.begin(), t.far.end()));
}

Tally MeasureVariant(const Variant& v, const Template& t, std::mt19937* rng) {
  std::uniform_real_distribution<double> unit(-1, 1);
  Tally tally;
  std::printf("%s (%d cases):\n", v.name, v.cases);
  for (int k = 0; k < v.cases; ++k) {
    HeadMotion motion;
    motion.roll_deg = 12 * unit(*rng);
    motion.yaw_deg = 12 * unit(*rng);
    motion.pitch_deg = 20 * unit(*rng);
    for (double& s : motion.shift_mm) s = 5 * unit(*rng);
    CopyLayout layout = v.layout;
    for (int i = 0; i < 3; ++i)
      if (layout.voxel_mm[i] == 0) layout.voxel_mm[i] = t.head.voxel_mm[layout.order[i]];
    CopyDamage damage;
    damage.bias_share = v.bias_share;
    damage.noise_share = v.noise_share;
    damage.lesion_radius_mm = v.lesion_mm;
    damage.seed = static_cast<uint32_t>((*rng)());
    const HeadCopy copy = MoveHead(t.head, motion, layout, damage);
    const MidPlaneProposal p = ProposeMidPlane(copy.samples(), copy.left_right_axis);
    const MmPlane truth = PlaneInCopy(t.head, motion, layout, t.plane);
    double centre[3];
    PointInCopy(t.head, motion, layout, t.head.centre_mm, centre);
    PlaneError e;
    e.angle_deg = e.distance_mm = 1e9;
    if (p.found)
      e = ComparePlanes(VoxelPlaneInMm(p.normal, p.offset, copy.voxel_mm), truth, centre);
    const double near = std::max(SimilarityOff(copy, truth, centre, 3, 0),
                                 SimilarityOff(copy, truth, centre, 0, 3));
    const double far = std::max(SimilarityOff(copy, truth, centre, 10, 0),
                                SimilarityOff(copy, truth, centre, 0, 10));
    tally.angle.push_back(e.angle_deg);
    tally.distance.push_back(e.distance_mm);
    tally.similarity.push_back(p.similarity);
    tally.near.push_back(near);
    tally.far.push_back(far);
    std::printf(
        "    roll %6.2f yaw %6.2f pitch %6.2f shift (%5.2f, %5.2f, %5.2f): angle %.3f deg, "
        "distance %.3f mm, similarity %.3f (3 off: %.3f, 10 off: %.3f)%s\n",
        motion.roll_deg, motion.yaw_deg, motion.pitch_deg, motion.shift_mm[0], motion.shift_mm[1],
        motion.shift_mm[2], e.angle_deg, e.distance_mm, p.similarity, near, far,
        p.found ? "" : (" REFUSED: " + p.refusal).c_str());
    std::fflush(stdout);
  }
  return tally;
}

void PrintAccuracy(Template* templates) {
  std::mt19937 rng(20240611);
  std::vector<Tally> tallies;
  for (const Variant& v : kVariants)
    tallies.push_back(MeasureVariant(v, templates[v.template_index], &rng));
  std::printf(
      "\nAccuracy against the true plane (goal: median <= 0.3 deg and 0.3 mm, worst <= 1):\n");
  Tally all;
  for (size_t i = 0; i < tallies.size(); ++i) {
    PrintSummary(kVariants[i].name, tallies[i]);
    all.Add(tallies[i]);
  }
  PrintSummary("all cases", all);
  std::printf("  a proposal is called unreliable below a mirror similarity of %.2f\n\n",
              kReliableMirrorSimilarity);
}

// --- speed ------------------------------------------------------------------------------------

// A head moved by the hardest motion into a grid of `size`, written as a 16-bit SCN file.
struct SpeedVolume {
  std::string path;
  MarkedVolume* marked = nullptr;  // the file as opened for marking
};

const std::string& Folder() {
  static const BenchFolder folder("real_head_proposal_bench");
  if (folder.path().empty()) std::abort();
  return folder.path();
}

Template* g_templates = nullptr;

SpeedVolume MakeSpeedVolume(const Template& t, const char* name, const int size[3]) {
  SpeedVolume v;
  CopyLayout layout;
  for (int i = 0; i < 3; ++i) {
    layout.voxel_mm[i] = t.head.voxel_mm[i];
    layout.size[i] = size[i];
  }
  const HeadMotion motion{-12, 10, -8, {3, -4, 2}};
  CopyDamage damage;
  damage.bias_share = 0.2;
  damage.noise_share = 0.04;
  {
    const HeadCopy copy = MoveHead(t.head, motion, layout, damage);
    Scene* scene = CreateScene(size[0], size[1], size[2]);
    // 12 bits, as a scanner's samples.
    for (size_t i = 0; i < copy.bytes.size(); ++i) scene->data[i] = copy.bytes[i] * 16;
    scene->dx = static_cast<float>(layout.voxel_mm[0]);
    scene->dy = static_cast<float>(layout.voxel_mm[1]);
    scene->dz = static_cast<float>(layout.voxel_mm[2]);
    v.path = Folder() + "/" + name + ".scn";
    WriteScene(scene, v.path.c_str());
    DestroyScene(scene);
  }
  if (!ReadMarkedScene(v.path.c_str(), &v.marked, nullptr).ok()) std::abort();
  return v;
}

const SpeedVolume& Volume256() {
  static const int size[3] = {256, 256, 256};
  static const SpeedVolume v = MakeSpeedVolume(g_templates[0], "head_256", size);
  return v;
}

const SpeedVolume& Volume512() {
  static const int size[3] = {512, 512, 300};
  static const SpeedVolume v = MakeSpeedVolume(g_templates[1], "brain_512x512x300", size);
  return v;
}

void Open(benchmark::State& state, const SpeedVolume& v) {
  for (auto _ : state) {
    MarkedVolume* marked = nullptr;
    if (!ReadMarkedScene(v.path.c_str(), &marked, nullptr).ok()) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(marked);
    DestroyMarkedVolume(marked);
  }
}

// The proposal on both cores, or held to one: the baseline its sharing is measured against.
void Propose(benchmark::State& state, const SpeedVolume& v, bool one_core) {
  const MarkedVolume* m = v.marked;
  const VolumeSamples samples{m->values,
                              1,
                              {m->stored.size[0], m->stored.size[1], m->stored.size[2]},
                              {m->dx, m->dy, m->dz}};
  UseOneCoreOnly(one_core);
  for (auto _ : state) {
    const MidPlaneProposal p = ProposeMidPlane(samples, 0);
    benchmark::DoNotOptimize(p.offset);
  }
  UseOneCoreOnly(false);
}

void BM_Open256(benchmark::State& state) {
  Open(state, Volume256());
}
void BM_Propose256OneCore(benchmark::State& state) {
  Propose(state, Volume256(), true);
}
void BM_Propose256(benchmark::State& state) {
  Propose(state, Volume256(), false);
}
void BM_Open512x512x300(benchmark::State& state) {
  Open(state, Volume512());
}
void BM_Propose512x512x300OneCore(benchmark::State& state) {
  Propose(state, Volume512(), true);
}
void BM_Propose512x512x300(benchmark::State& state) {
  Propose(state, Volume512(), false);
}
// Processor time over the whole process: the second core's work counts.
BENCHMARK(BM_Open256)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Propose256OneCore)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_Propose256)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_Open512x512x300)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Propose512x512x300OneCore)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_Propose512x512x300)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

class SummaryReporter : public FastestReporter {
 public:
  void PrintSummary() const {
    Print("256^3 head (1 mm)", "BM_Propose256", "BM_Open256", 0.35);
    Print("512 x 512 x 300 brain (0.5 mm)", "BM_Propose512x512x300", "BM_Open512x512x300", 0.5);
  }

 private:
  void Print(const char* what, const std::string& propose, const char* open, double goal) const {
    const std::string one = propose + "OneCore";
    if (!Has(propose) || !Has(open) || !Has(one)) return;
    const double p = Fastest(propose), o = Fastest(open), s = Fastest(one);
    std::printf(
        "Proposal for the %s on both cores: %.0f ms (%.0f..%.0f over the repetitions; processor "
        "%.0f ms); held to one core: %.0f ms (%.0f..%.0f; processor %.0f ms); both against one "
        "%.2f (slowest against slowest %.2f); opening it (16-bit SCN to the marked volume): %.0f "
        "ms, ratio %.2f; goal under %.2f s: %s\n",
        what, p * 1e3, p * 1e3, Slowest(propose) * 1e3, FastestCpu(propose) * 1e3, s * 1e3, s * 1e3,
        Slowest(one) * 1e3, FastestCpu(one) * 1e3, p / s, Slowest(propose) / Slowest(one), o * 1e3,
        p / o, goal, p < goal ? "met" : "MISSED");
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string dir = RealHeadsFolder();
  if (argc >= 2 && argv[1][0] != '-') {
    dir = argv[1];
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  const bool speed_only = argc >= 2 && std::string(argv[1]) == "--speed-only";
  if (speed_only) {
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  static Template templates[2] = {{"ch2.nii.gz", {}, {}}, {"ch2better.nii.gz", {}, {}}};
  for (Template& t : templates) {
    if (!LoadTemplate(dir, speed_only, &t)) {
      std::fprintf(stderr,
                   "real_head_proposal_bench: fetch the real heads first: bash "
                   "scripts/fetch_real_heads.sh %s\n",
                   dir.c_str());
      return 1;
    }
  }
  std::printf("\n");
  g_templates = templates;
  if (!speed_only) PrintAccuracy(templates);
  SummaryReporter reporter;
  return RunBenchmarksWithSummary(&argc, argv, &reporter);
}
