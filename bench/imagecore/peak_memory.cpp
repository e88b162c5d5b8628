#include "peak_memory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "imagecore/scene.h"
#include "imagecore/slicing.h"

namespace {

constexpr int kSide = 256;
constexpr double kVolumeMiB = 4.0 * kSide * kSide * kSide / (1 << 20);

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

Scene* DirectReslice(const Scene* input) {
  return AxialToSagittal(input);
}

// The composition spelled out, holding the intermediate volume: the baseline to compare with.
Scene* TwoStepReslice(const Scene* input) {
  Scene* turned = RotateAxis(input, 2);
  Scene* result = RotateAxis(turned, -3);
  DestroyScene(turned);
  return result;
}

// Runs one re-slicing in a child process, whose peak resident set starts fresh, and returns the
// growth of that peak during the call in MiB (negative on failure).
double PeakGrowthInChild(Scene* (*reslice)(const Scene*)) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    Scene* input = CreateScene(kSide, kSide, kSide);
    for (int i = 0; i < kSide * kSide * kSide; ++i) input->data[i] = i & 4095;  // all resident
    const double before = PeakResidentMiB();
    Scene* output = reslice(input);
    double growth = PeakResidentMiB() - before;
    DestroyScene(output);
    DestroyScene(input);
    if (write(pipe_fds[1], &growth, sizeof growth) != sizeof growth) _exit(1);
    _exit(0);
  }
  close(pipe_fds[1]);
  double growth = -1;
  if (read(pipe_fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return growth;
}

}  // namespace

int RunAxialToSagittalPeakMemory() {
  const double direct = PeakGrowthInChild(DirectReslice);
  const double two_step = PeakGrowthInChild(TwoStepReslice);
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
