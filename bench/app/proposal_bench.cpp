// The automatic mid-sagittal proposal: its accuracy on the sample phantoms, whose planes are known,
// and its speed on a 256^3 phantom against reading that volume from its SCN file in the same run.
// (real_head_proposal_bench measures it on real heads.)
//
//   proposal_bench SAMPLES_DIR [benchmark options]
//
// Accuracy: for 20 slices spread over each volume's whole slice range, the mean and largest
// distance of the proposed end points from the true plane (as placed, on whole columns, and
// before rounding), and the angle between the proposed and the true plane.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "marking/lines/proposed_lines.h"
#include "marking/lines/slice_placement.h"
#include "bench_run.h"
#include "fastest_reporter.h"
#include "imagecore/msp_proposal.h"
#include "imagecore/scn_file.h"
#include "import/analyze.h"
#include "samples/phantom.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Twenty lines are marked in each volume, and each gives two end points, so each accuracy mean
// below is taken over 40 points.
constexpr int kMarkedSlices = 20;

// Packs the scene's sample pointer, its three sizes and its voxel spacing, x first, into the form
// the proposal reads.
VolumeSamples SamplesOf(const Scene* s) {
  return VolumeSamples{s->data, 4, {s->xsize, s->ysize, s->zsize}, {s->dx, s->dy, s->dz}};
}

// The folder of the files written here, removed with them when the program ends.
const std::string& TempDir() {
  // The folder is made on the first call and removed at exit. The abort stops an empty path from
  // turning later names such as "/phantom_256.scn" into paths at the filesystem root.
  static const BenchFolder folder("proposal_bench");
  if (folder.path().empty()) std::abort();
  return folder.path();
}

// A proposal that finds no plane is stored as 90 degrees and 1e9 voxels, so PrintAccuracy reports
// it as missed.
struct Accuracy {
  double mean_placed = 0, max_placed = 0;  // end points on whole columns
  double mean_exact = 0;                   // end points before rounding
  double angle_degrees = 0;
  double similarity = 0;
};

// This is the point-to-plane distance only when (a, b, c) has unit length.
double Distance(const MidlinePlane& p, const double xyz[3]) {
  return std::fabs(p.a * xyz[0] + p.b * xyz[1] + p.c * xyz[2] - p.d);
}

Accuracy Measure(const Scene* s, const SliceAxes& axes, const MidlinePlane& truth) {
  Accuracy acc;
  const StoredSize stored{{s->xsize, s->ysize, s->zsize}};
  const MidPlaneProposal plane = ProposeMidPlane(SamplesOf(s), axes.column.axis);
  if (!plane.found) {
    acc.angle_degrees = 90;
    acc.mean_placed = acc.max_placed = acc.mean_exact = 1e9;
    return acc;
  }
  acc.similarity = plane.similarity;
  // The absolute value makes opposite normals count as the same plane. The clamp keeps acos
  // defined when rounding pushes the cosine slightly above 1, for example 1.0000000001 becomes 1
  // and gives 0 degrees.
  const double cosine =
      std::fabs(plane.normal[0] * truth.a + plane.normal[1] * truth.b + plane.normal[2] * truth.c);
  acc.angle_degrees = std::acos(std::min(1.0, cosine)) * 180 / kPi;

  const int nslices = SliceCount(axes, stored), nrows = SliceRows(axes, stored);
  std::vector<SliceLine> lines(kMarkedSlices);
  PlaceInitialLines(lines.data(), kMarkedSlices, 0, nslices - 1, SliceColumns(axes, stored), nrows);
  // The copy is taken before PlaceLinesOnPlane changes `lines`, so `exact` keeps the same rows and
  // slices and gets its columns, unrounded, from PlaneColumnAt.
  std::vector<SliceLine> exact = lines;
  PlaceLinesOnPlane(plane.normal, plane.offset, axes, stored, lines.data(), kMarkedSlices);
  for (SliceLine& line : exact) {
    PlaneColumnAt(plane.normal, plane.offset, axes, stored, line.upper_row, line.slice,
                  &line.upper_col);
    PlaneColumnAt(plane.normal, plane.offset, axes, stored, line.lower_row, line.slice,
                  &line.lower_col);
  }
  // k is 0 for the placed lines and 1 for the unrounded ones. Each of the 40 end points adds d /
  // 40 to its mean, and only the placed points feed the maximum.
  for (int i = 0; i < kMarkedSlices; ++i) {
    const SliceLine* both[2] = {&lines[i], &exact[i]};
    for (int k = 0; k < 2; ++k) {
      double ends[2][3];
      SliceToStored(axes, stored, both[k]->upper_col, both[k]->upper_row, both[k]->slice, ends[0]);
      SliceToStored(axes, stored, both[k]->lower_col, both[k]->lower_row, both[k]->slice, ends[1]);
      for (const auto& e : ends) {
        const double d = Distance(truth, e);
        if (k == 0) {
          acc.mean_placed += d / (2 * kMarkedSlices);
          acc.max_placed = std::max(acc.max_placed, d);
        } else {
          acc.mean_exact += d / (2 * kMarkedSlices);
        }
      }
    }
  }
  return acc;
}

// The file must start with four numbers a b c d; a missing file or fewer numbers ends the program
// with status 1.
MidlinePlane ReadPlane(const std::string& path) {
  MidlinePlane p{0, 0, 0, 0};
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr || std::fscanf(f, "%lf %lf %lf %lf", &p.a, &p.b, &p.c, &p.d) != 4) {
    std::fprintf(stderr, "proposal_bench: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(f);
  return p;
}

// The goal counts as met only when both the placed mean and the angle are at most 0.5. The maximum
// and the unrounded mean are printed but not judged.
void PrintAccuracy(const char* name, const Accuracy& a) {
  std::printf(
      "  %-26s end points: mean %.3f, max %.3f voxel (before rounding: mean %.3f)   "
      "angle %.3f deg   mirror similarity %.2f   (goal mean <= 0.5 voxel, angle <= 0.5 deg: %s)\n",
      name, a.mean_placed, a.max_placed, a.mean_exact, a.angle_degrees, a.similarity,
      a.mean_placed <= 0.5 && a.angle_degrees <= 0.5 ? "met" : "MISSED");
}

// The 256^3 phantom, kept in memory and written once as a 16-bit SCN file.
struct LargePhantom {
  Phantom phantom;
  std::string path;
  // The file is written once and reused by every BM_ReadScene256 iteration. It goes away with the
  // temporary folder, which outlives this object because the folder finished construction first.
  LargePhantom() {
    phantom = MakeSagittalPhantom(256, 256, 256, 7);
    path = TempDir() + "/phantom_256.scn";
    WriteScene(phantom.scene, path.c_str());
  }
  ~LargePhantom() { DestroyScene(phantom.scene); }
};

// PrintSampleAccuracy calls this before any benchmark, so building the phantom and writing its
// file are never timed.
LargePhantom& Large() {
  static LargePhantom large;
  return large;
}

void PrintSampleAccuracy(const std::string& dir) {
  std::printf("Accuracy of the proposal on the sample phantoms:\n");
  Scene* sagittal = ReadScene((dir + "/phantom_sagittal.scn").c_str());
  PrintAccuracy("phantom_sagittal.scn", Measure(sagittal, SagittalSliceAxes(),
                                                ReadPlane(dir + "/phantom_sagittal_plane.txt")));
  DestroyScene(sagittal);

  const std::string converted = TempDir() + "/phantom_axial.scn";
  // The Analyze sample is converted to a 16-bit SCN file and read back; the converted file is
  // deleted at once, since only the scene in memory is used.
  read_analyze((dir + "/phantom_axial.hdr").c_str(), converted.c_str(), 16);
  Scene* axial = ReadScene(converted.c_str());
  std::remove(converted.c_str());
  PrintAccuracy("phantom_axial.hdr",
                Measure(axial, AxialSliceAxes(), ReadPlane(dir + "/phantom_axial_plane.txt")));
  DestroyScene(axial);

  PrintAccuracy("256^3 sagittal phantom",
                Measure(Large().phantom.scene, SagittalSliceAxes(), Large().phantom.plane));
  std::printf("\n");
}

void BM_ReadScene256(benchmark::State& state) {
  const std::string& path = Large().path;
  for (auto _ : state) {
    Scene* scene = ReadScene(path.c_str());
    benchmark::DoNotOptimize(scene->data);
    DestroyScene(scene);
  }
}
// Three repetitions; the summary uses the fastest of them.
BENCHMARK(BM_ReadScene256)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_ProposeMidPlane256(benchmark::State& state) {
  const VolumeSamples samples = SamplesOf(Large().phantom.scene);
  for (auto _ : state) {
    MidPlaneProposal plane = ProposeMidPlane(samples, 2);
    benchmark::DoNotOptimize(plane.offset);
  }
}
BENCHMARK(BM_ProposeMidPlane256)->Unit(benchmark::kMillisecond)->Repetitions(3);

class SummaryReporter : public FastestReporter {
 public:
  // Nothing is printed unless both benchmarks ran, for example when a filter left one out. The
  // one-second goal is judged on the proposal time alone; the ratio is only reported.
  void PrintSummary() const {
    if (!Has("BM_ReadScene256") || !Has("BM_ProposeMidPlane256")) return;
    const double read = Fastest("BM_ReadScene256"), propose = Fastest("BM_ProposeMidPlane256");
    std::printf(
        "\nProposal of a 256^3 volume: %.1f ms, reading it from a 16-bit SCN file: %.1f ms,"
        " ratio %.2f  (goal: under 1 s: %s)\n",
        propose * 1e3, read * 1e3, propose / read, propose < 1.0 ? "met" : "MISSED");
  }
};

}  // namespace

int main(int argc, char** argv) {
  // A first argument starting with '-' would be a benchmark option, so the samples folder is
  // missing.
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: proposal_bench SAMPLES_DIR [benchmark options]\n");
    return 1;
  }
  const std::string dir = argv[1];
  // The program name is moved into the samples folder's slot and the array advanced, so
  // "proposal_bench DIR --benchmark_filter=X" reaches the benchmark library as "proposal_bench
  // --benchmark_filter=X" with argc 2.
  argv[1] = argv[0];
  --argc;
  ++argv;
  PrintSampleAccuracy(dir);
  SummaryReporter reporter;
  return RunBenchmarksWithSummary(&argc, argv, &reporter);
}
