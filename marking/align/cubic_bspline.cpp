#include "marking/align/cubic_bspline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// The pole of the cubic B-spline's inverse filter, and its gain.
const double kPole = std::sqrt(3.0) - 2.0;
constexpr double kGain = 6.0;

// Runs `work(first, last)` over [0, count) cut into `threads` consecutive parts.
template <typename Work>
void InParts(int64_t count, int threads, const Work& work) {
  threads = std::max(1, static_cast<int>(std::min<int64_t>(threads, count)));
  std::vector<std::thread> others;
  for (int t = 1; t < threads; ++t)
    others.emplace_back(work, count * t / threads, count * (t + 1) / threads);
  work(0, count / threads);
  for (std::thread& other : others) other.join();
}

// Prefilters one line of `n` values spaced `stride` apart, in place (mirror boundaries).
void FilterLine(float* line, int n, int64_t stride, std::vector<double>& c) {
  if (n < 2) return;
  c.resize(n);
  for (int i = 0; i < n; ++i) c[i] = line[i * stride] * kGain;
  // Causal start: the mirrored sum, cut where the pole's powers no longer count.
  const int horizon = std::min(n, static_cast<int>(std::ceil(std::log(1e-10) / std::log(-kPole))));
  double sum = c[0], power = kPole;
  for (int k = 1; k < horizon; ++k, power *= kPole) sum += power * c[k];
  c[0] = sum;
  for (int k = 1; k < n; ++k) c[k] += kPole * c[k - 1];
  // Anticausal start, exact for mirror boundaries.
  c[n - 1] = (kPole / (kPole * kPole - 1.0)) * (c[n - 1] + kPole * c[n - 2]);
  for (int k = n - 2; k >= 0; --k) c[k] = kPole * (c[k + 1] - c[k]);
  for (int i = 0; i < n; ++i) line[i * stride] = static_cast<float>(c[i]);
}

// The four weights of the cubic B-spline around `t` and the first of their four indices.
int Weights(double t, double w[4]) {
  const double f = std::floor(t);
  const double u = t - f;
  const double v = 1.0 - u;
  w[0] = v * v * v / 6.0;
  w[1] = (4.0 - 6.0 * u * u + 3.0 * u * u * u) / 6.0;
  w[2] = (4.0 - 6.0 * v * v + 3.0 * v * v * v) / 6.0;
  w[3] = u * u * u / 6.0;
  return static_cast<int>(f) - 1;
}

// An index beyond either end, mirrored back (the coefficients' boundary rule).
int Mirror(int i, int n) {
  if (n == 1) return 0;
  const int period = 2 * n - 2;
  i = std::abs(i) % period;
  return i < n ? i : period - i;
}

}  // namespace

void CubicBSplineCoefficients(float* values, const int size[3], int threads) {
  const int64_t nx = size[0], ny = size[1], nz = size[2];
  // Along x: every row; along y: every column of every slice; along z: every column of voxels.
  InParts(ny * nz, threads, [&](int64_t first, int64_t last) {
    std::vector<double> c;
    for (int64_t row = first; row < last; ++row) FilterLine(values + row * nx, size[0], 1, c);
  });
  InParts(nz * nx, threads, [&](int64_t first, int64_t last) {
    std::vector<double> c;
    for (int64_t i = first; i < last; ++i)
      FilterLine(values + (i / nx) * nx * ny + i % nx, size[1], nx, c);
  });
  InParts(nx * ny, threads, [&](int64_t first, int64_t last) {
    std::vector<double> c;
    for (int64_t i = first; i < last; ++i) FilterLine(values + i, size[2], nx * ny, c);
  });
}

void ResampleCubicBSpline(const float* coefficients, const int size[3], const Affine3& map,
                          const ResampleLimits& limits, float* out, int threads) {
  const int64_t nx = size[0], ny = size[1], nz = size[2];
  const double(*m)[4] = map.m;
  InParts(ny * nz, threads, [&](int64_t first, int64_t last) {
    for (int64_t row = first; row < last; ++row) {
      const int64_t y = row % ny, z = row / ny;
      float* line = out + row * nx;
      for (int64_t x = 0; x < nx; ++x) {
        const double p[3] = {m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3],
                             m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3],
                             m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3]};
        bool inside = true;
        for (int a = 0; a < 3; ++a) inside = inside && p[a] >= -0.5 && p[a] <= size[a] - 0.5;
        if (!inside) {
          line[x] = limits.outside;
          continue;
        }
        double wx[4], wy[4], wz[4];
        int ix[4];
        int64_t iy[4];
        const int x0 = Weights(p[0], wx), y0 = Weights(p[1], wy), z0 = Weights(p[2], wz);
        for (int k = 0; k < 4; ++k) {
          ix[k] = Mirror(x0 + k, size[0]);
          iy[k] = Mirror(y0 + k, size[1]) * nx;
        }
        double sum = 0;
        for (int c = 0; c < 4; ++c) {
          const float* slice = coefficients + Mirror(z0 + c, size[2]) * nx * ny;
          double plane = 0;
          for (int b = 0; b < 4; ++b) {
            const float* r = slice + iy[b];
            plane += wy[b] * (wx[0] * r[ix[0]] + wx[1] * r[ix[1]] + wx[2] * r[ix[2]] +
                              wx[3] * r[ix[3]]);
          }
          sum += wz[c] * plane;
        }
        line[x] = static_cast<float>(std::min<double>(limits.high, std::max<double>(limits.low, sum)));
      }
    }
  });
}
