/*
 * Measures how much AxialToSagittal raises the peak resident set, compared with a two-step
 * RotateAxis composition that holds the intermediate volume. Each reslice runs in its own forked
 * child, so neither sees the other's peak, and the results are printed in MiB and as multiples of
 * the volume's size.
 */
#include "peak_memory.h"

#include <cstdio>

#include "imagecore/scene.h"
#include "imagecore/slicing.h"
#include "peak_growth.h"

namespace {

constexpr int kSide = 256;
// 256^3 voxels of 4 bytes each: 67108864 / 1048576 = 64 MiB.
constexpr double kVolumeMiB = 4.0 * kSide * kSide * kSide / (1 << 20);

Scene* DirectReslice(const Scene* input) {
  return AxialToSagittal(input);
}

// The composition spelled out, holding the intermediate volume: the baseline to compare with.
Scene* TwoStepReslice(const Scene* input) {
  Scene* turned = RotateAxis(input, 2);
  Scene* result = RotateAxis(turned, -3);
  // The intermediate is freed only after the second rotation, so the peak holds both volumes.
  DestroyScene(turned);
  return result;
}

// The growth of the peak resident set during one re-slicing, in MiB (negative on failure).
double PeakGrowthInChild(Scene* (*reslice)(const Scene*)) {
  return MeasuredInChild([&] {
    Scene* input = CreateScene(kSide, kSide, kSide);
    for (int i = 0; i < kSide * kSide * kSide; ++i) input->data[i] = i & 4095;  // all resident
    // Taken after the input is filled, so the growth counts only the reslice's own allocations.
    const double before = PeakResidentMiB();
    Scene* output = reslice(input);
    const double growth = PeakResidentMiB() - before;
    DestroyScene(output);
    DestroyScene(input);
    return growth;
  });
}

}  // namespace

int RunAxialToSagittalPeakMemory() {
  const double direct = PeakGrowthInChild(DirectReslice);
  const double two_step = PeakGrowthInChild(TwoStepReslice);
  // A failed child yields -1.
  if (direct < 0 || two_step < 0) {
    std::fprintf(stderr, "peak memory measurement failed\n");
    return 1;
  }
  std::printf(
      "Peak resident growth while re-slicing a %d^3 volume (input %.1f MiB, resident "
      "before the call):\n",
      kSide, kVolumeMiB);
  std::printf("  AxialToSagittal          %6.1f MiB = %.2f x the output\n", direct,
              direct / kVolumeMiB);
  std::printf(
      "  RotateAxis 2 then -3     %6.1f MiB = %.2f x the output (baseline: holds the "
      "intermediate)\n",
      two_step, two_step / kVolumeMiB);
  std::printf("  ratio direct / two-step  %6.2f\n", direct / two_step);
  return 0;
}
