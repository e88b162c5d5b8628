#pragma once
// Peak resident memory measured in a child process, whose peak starts fresh: what one piece of
// work adds, free of whatever the benchmark's own process has held before.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The peak resident set of this process so far, in MiB.
inline double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// Runs `measure` in a child process and returns the figure it returns there (a growth of
// PeakResidentMiB() over a baseline of its own choosing), or -1 when the child fails.
template <typename Measure>
double MeasuredInChild(const Measure& measure) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const double figure = measure();
    if (write(fds[1], &figure, sizeof figure) != sizeof figure) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  double figure = -1;
  if (child < 0 || read(fds[0], &figure, sizeof figure) != sizeof figure) figure = -1;
  close(fds[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return figure;
}
