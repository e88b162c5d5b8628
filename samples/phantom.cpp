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
constexpr double kGapHalfWidth = 1.5;  // voxels (across the midline axis) on each side of the plane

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

// Unit vectors across the plane (along its normal `n`) and along it, the two along it as near as
// they can be to the stored axes after `axis`: the head's own axes, so that it is the mirror image
// of itself across the plane.
void HeadAxes(int axis, const double n[3], double e[3][3]) {
  for (int k = 0; k < 3; ++k) {
    const int stored = (axis + k) % 3;
    double v[3] = {0, 0, 0};
    if (k == 0) {
      for (int i = 0; i < 3; ++i) v[i] = n[i];
    } else {
      v[stored] = 1.0;
      for (int j = 0; j < k; ++j) {  // Gram-Schmidt against the axes already made
        const double along = v[0] * e[j][0] + v[1] * e[j][1] + v[2] * e[j][2];
        for (int i = 0; i < 3; ++i) v[i] -= along * e[j][i];
      }
    }
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) e[k][i] = v[i] / len;
  }
}

Phantom Make(int xsize, int ysize, int zsize, int midline_axis, unsigned seed,
             const float voxel_mm[3]) {
  Phantom ph{CreateScene(xsize, ysize, zsize), {}};
  ph.scene->dx = voxel_mm[0];
  ph.scene->dy = voxel_mm[1];
  ph.scene->dz = voxel_mm[2];
  const double size[3] = {double(xsize), double(ysize), double(zsize)};
  const double centre[3] = {(xsize - 1) / 2.0, (ysize - 1) / 2.0, (zsize - 1) / 2.0};
  ph.plane = ObliquePlane(midline_axis, centre, 0.04, -0.03);
  // The head is built in millimetres, where its plane's normal is the voxels' one over the voxel
  // sizes: a mirror image in voxels is none in millimetres unless the voxels are cubes.
  const double n_mm[3] = {ph.plane.a / voxel_mm[0], ph.plane.b / voxel_mm[1],
                          ph.plane.c / voxel_mm[2]};
  double axes[3][3];
  HeadAxes(midline_axis, n_mm, axes);

  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, kNoiseSigma);
  for (int z = 0; z < zsize; ++z) {
    for (int y = 0; y < ysize; ++y) {
      for (int x = 0; x < xsize; ++x) {
        const double w[3] = {(x - centre[0]) * voxel_mm[0], (y - centre[1]) * voxel_mm[1],
                             (z - centre[2]) * voxel_mm[2]};
        // u: the position along the head's own axes, u[midline_axis] across the plane, scaled to
        // the head's radii; dist: millimetres from the plane.
        double u[3], r2 = 0.0, dist = 0.0;
        for (int k = 0; k < 3; ++k) {
          const int stored = (midline_axis + k) % 3;
          const double along = axes[k][0] * w[0] + axes[k][1] * w[1] + axes[k][2] * w[2];
          if (k == 0) dist = along;
          u[stored] = along / (0.44 * size[stored] * voxel_mm[stored]);
          r2 += u[stored] * u[stored];
        }
        const double r = std::sqrt(r2);
        // Gyri: a smooth ripple over the direction from the centre, the same in every volume size
        // and the same on both sides of the plane.
        u[midline_axis] = std::fabs(u[midline_axis]);
        const double fold =
            0.6 * std::sin(21.0 * u[0] + 6.0 * u[2]) * std::cos(19.0 * u[1] - 7.0 * u[2]) +
            0.4 * std::sin(15.0 * u[2] + 11.0 * u[1]);
        double value = Tissue(r, fold);
        if (r <= kSkullInner && std::fabs(dist) < kGapHalfWidth * voxel_mm[midline_axis])
          value = kGap;
        value += noise(rng);
        Voxel(ph.scene, x, y, z) = value < 0 ? 0 : static_cast<int>(value);
      }
    }
  }
  return ph;
}

}  // namespace

const float kCubes[3] = {1.0f, 1.0f, 1.0f};

Phantom MakeSagittalPhantom(int xsize, int ysize, int zsize, unsigned seed) {
  return Make(xsize, ysize, zsize, 2, seed, kCubes);
}

Phantom MakeAxialPhantom(int xsize, int ysize, int zsize, unsigned seed) {
  return Make(xsize, ysize, zsize, 0, seed, kCubes);
}

Phantom MakeSagittalPhantom(int xsize, int ysize, int zsize, unsigned seed,
                            const float voxel_mm[3]) {
  return Make(xsize, ysize, zsize, 2, seed, voxel_mm);
}

Phantom MakeAxialPhantom(int xsize, int ysize, int zsize, unsigned seed, const float voxel_mm[3]) {
  return Make(xsize, ysize, zsize, 0, seed, voxel_mm);
}
