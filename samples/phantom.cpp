#include "samples/phantom.h"

#include <cmath>
#include <random>

namespace {

// T1-like intensities: bright scalp fat, dark bone, grey matter below white matter, and dark fluid
// in the gap between the hemispheres.
constexpr int kBackground = 0;
constexpr int kScalp = 900;
constexpr int kSkull = 140;
constexpr int kGreyMatter = 430;
constexpr int kWhiteMatter = 640;
constexpr int kGap = 90;
constexpr double kNoiseSigma = 18.0;
constexpr double kGapHalfWidth = 1.5;  // voxels on each side of the plane

// Shells as fractions of the normalised head radius (1 at the outer edge of the scalp).
constexpr double kScalpInner = 0.92;
constexpr double kSkullInner = 0.85;
constexpr double kWhiteMatterEdge = 0.72;  // mean radius of the grey-white border
constexpr double kFoldDepth = 0.08;        // how far the gyri move that border

// The tissue at normalised radius r; `fold` in -1..1 shapes the gyri.
double Tissue(double r, double fold) {
  if (r > 1.0) return kBackground;
  if (r > kScalpInner) return kScalp;
  if (r > kSkullInner) return kSkull;
  return r > kWhiteMatterEdge + kFoldDepth * fold ? kGreyMatter : kWhiteMatter;
}

// Plane through `centre` whose normal leans slightly off `axis` (0, 1 or 2).
MidlinePlane ObliquePlane(int axis, const double centre[3], double tilt1, double tilt2) {
  double n[3] = {0, 0, 0};
  n[axis] = 1.0;
  n[(axis + 1) % 3] = tilt1;
  n[(axis + 2) % 3] = tilt2;
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  MidlinePlane p{n[0] / len, n[1] / len, n[2] / len, 0.0};
  p.d = p.a * centre[0] + p.b * centre[1] + p.c * centre[2];
  return p;
}

Phantom Make(int xsize, int ysize, int zsize, int midline_axis, unsigned seed) {
  Phantom ph{CreateScene(xsize, ysize, zsize), {}};
  const double size[3] = {double(xsize), double(ysize), double(zsize)};
  const double centre[3] = {(xsize - 1) / 2.0, (ysize - 1) / 2.0, (zsize - 1) / 2.0};
  ph.plane = ObliquePlane(midline_axis, centre, 0.04, -0.03);

  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, kNoiseSigma);
  for (int z = 0; z < zsize; ++z) {
    for (int y = 0; y < ysize; ++y) {
      for (int x = 0; x < xsize; ++x) {
        const double p[3] = {double(x), double(y), double(z)};
        double u[3], r2 = 0.0;
        for (int i = 0; i < 3; ++i) {
          u[i] = (p[i] - centre[i]) / (0.44 * size[i]);
          r2 += u[i] * u[i];
        }
        const double r = std::sqrt(r2);
        // Gyri: a smooth ripple over the direction from the centre, the same in every volume size.
        const double fold =
            0.6 * std::sin(21.0 * u[0] + 6.0 * u[2]) * std::cos(19.0 * u[1] - 7.0 * u[2]) +
            0.4 * std::sin(15.0 * u[2] + 11.0 * u[1]);
        double value = Tissue(r, fold);
        if (r <= kSkullInner) {
          const double dist = ph.plane.a * x + ph.plane.b * y + ph.plane.c * z - ph.plane.d;
          if (std::fabs(dist) < kGapHalfWidth) value = kGap;
        }
        value += noise(rng);
        Voxel(ph.scene, x, y, z) = value < 0 ? 0 : static_cast<int>(value);
      }
    }
  }
  return ph;
}

}  // namespace

Phantom MakeSagittalPhantom(int xsize, int ysize, int zsize, unsigned seed) {
  return Make(xsize, ysize, zsize, 2, seed);
}

Phantom MakeAxialPhantom(int xsize, int ysize, int zsize, unsigned seed) {
  return Make(xsize, ysize, zsize, 0, seed);
}
