// dorvane-msp align's work on a 256^3 and a 512 x 512 x 300 head (16-bit, gzipped NIfTI): the
// three files of the tilt correction, resampled and header only, beside copying the same volume
// unchanged (the project's own read, the NIfTI library's write) in the same run. Goal: aligning
// takes at most twice the copy, with both cores at work (processor time over wall-clock near 2).
#include <benchmark/benchmark.h>
#include <nifti2_io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_run.h"
#include "fastest_reporter.h"
#include "import/nifti_volume.h"
#include "marking/align/alignment_export.h"
#include "marking/open/volume_geometry.h"
#include "samples/nifti_writer.h"
#include "samples/phantom.h"

namespace {

const int kSizes[][3] = {{256, 256, 256}, {512, 512, 300}};

struct BenchVolume {
  std::string path;
  std::vector<VoxelPoint> marks;
};

const std::string& Folder() {
  static BenchFolder folder("align_bench");
  return folder.path();
}

// The axial head phantom of `size`, written once, with marks on its known midline.
const BenchVolume& Volume(int index) {
  static BenchVolume volumes[2];
  BenchVolume& v = volumes[index];
  if (!v.path.empty()) return v;
  const int* size = kSizes[index];
  Phantom phantom = MakeAxialPhantom(size[0], size[1], size[2], 7);
  const int64_t n = int64_t{size[0]} * size[1] * size[2];
  std::vector<double> values(phantom.scene->data, phantom.scene->data + n);
  NiftiFileContents contents;
  for (int a = 0; a < 3; ++a) contents.size[a] = size[a];
  contents.values = values.data();
  contents.qform_code = 1;
  for (int a = 0; a < 3; ++a) contents.affine[a][3] = -(size[a] - 1) / 2.0;
  v.path = Folder() + "/head" + std::to_string(index) + ".nii.gz";
  if (!WriteNiftiFile(v.path, contents)) std::abort();
  // Four points of the plane a x + b y + c z = d, far apart on y and z.
  const MidlinePlane& p = phantom.plane;
  for (double y : {0.2 * size[1], 0.8 * size[1]})
    for (double z : {0.2 * size[2], 0.8 * size[2]})
      v.marks.push_back(VoxelPoint{(p.d - p.b * y - p.c * z) / p.a, y, z});
  DestroyScene(phantom.scene);
  return v;
}

void BM_Copy(benchmark::State& state) {
  const BenchVolume& v = Volume(static_cast<int>(state.range(0)));
  const std::string out = Folder() + "/copy.nii.gz";
  for (auto _ : state) {
    NiftiVolume read;
    if (!TryReadNifti(v.path.c_str(), &read).ok()) std::abort();
    const int64_t dims[8] = {3, read.scene->xsize, read.scene->ysize, read.scene->zsize, 1, 1, 1, 1};
    nifti_image* image = nifti_make_new_nim(dims, DT_INT16, 1);
    const int64_t n = image->nvox;
    for (int64_t i = 0; i < n; ++i)
      static_cast<int16_t*>(image->data)[i] = static_cast<int16_t>(read.scene->data[i]);
    DestroyScene(read.scene);
    nifti_set_filenames(image, out.c_str(), 0, 1);
    nifti_image_write(image);
    nifti_image_free(image);
  }
}

void Align(benchmark::State& state, AlignedForm form) {
  const BenchVolume& v = Volume(static_cast<int>(state.range(0)));
  const AlignmentOutputs outputs = AlignmentOutputsOf(Folder() + "/aligned");
  const VolumeReference volume = VolumeReferenceOfPath(v.path, SeriesLookup::kByName);
  for (auto _ : state) {
    VolumeGeometry grid;
    PlaneAlignment alignment;
    std::string message;
    if (!ReadVolumeGeometry(v.path, &grid).ok() || !AlignPlane(v.marks, grid, &alignment).empty() ||
        WriteAlignmentOutputs(volume, grid, alignment, form, outputs, true, &message) !=
            AlignedWrite::kWritten) {
      std::fprintf(stderr, "align_bench: %s\n", message.c_str());
      std::abort();
    }
  }
}

void BM_Align(benchmark::State& state) { Align(state, AlignedForm::kResampled); }
void BM_AlignHeaderOnly(benchmark::State& state) { Align(state, AlignedForm::kHeaderOnly); }

// Each once per repetition: a run takes seconds, and the fastest of three is kept.
#define ALIGN_BENCH(name)                                                                 \
  BENCHMARK(name)->Arg(0)->Arg(1)->Iterations(1)->Repetitions(3)->UseRealTime()          \
      ->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)
ALIGN_BENCH(BM_Copy);
ALIGN_BENCH(BM_Align);
ALIGN_BENCH(BM_AlignHeaderOnly);

class SummaryReporter : public FastestReporter {
 public:
  void PrintSummary() const {
    std::printf("\nFastest repetition, against copying the volume unchanged in this run:\n");
    for (int i = 0; i < 2; ++i) {
      const std::string arg = "/" + std::to_string(i);
      const std::string copy = "BM_Copy" + arg;
      if (!Has(copy)) continue;
      std::printf("  %d x %d x %d: copy %.2f s (processor %.2f s)\n", kSizes[i][0], kSizes[i][1],
                  kSizes[i][2], Fastest(copy), FastestCpu(copy));
      for (const char* op : {"BM_Align", "BM_AlignHeaderOnly"}) {
        const std::string name = op + arg;
        if (!Has(name)) continue;
        std::printf("    %-20s %6.2f s = %4.2f x the copy (goal: at most 2), processor %.2f s, "
                    "%4.2f cores\n",
                    op, Fastest(name), Fastest(name) / Fastest(copy), FastestCpu(name),
                    FastestCpu(name) / Fastest(name));
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (Folder().empty()) return 1;
  SummaryReporter reporter;
  return RunBenchmarksWithSummary(&argc, argv, &reporter);
}
