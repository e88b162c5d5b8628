/*
 * Makes moved copies of real heads whose true mid-plane is known. ReadSourceHead loads a NIfTI
 * volume and derives its header midline, centre and bright level. MoveHead resamples the head
 * through the inverse of a HeadMotion onto the GridOf grid, adds lesion, bias and noise, and
 * stretches the result to bytes. PointInCopy and PlaneInCopy apply the same motion forward on the
 * same grid, so a source plane lands where MoveHead put the anatomy, and ComparePlanes then
 * measures a proposal against it.
 */
#include "tilted_head.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "import/nifti_volume.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using Matrix = double[3][3];

// Rotation of the motion: about z (yaw), y (roll) and x (pitch), pitch applied first.
void MotionRotation(const HeadMotion& m, Matrix r) {
  const double a = m.yaw_deg * kPi / 180, b = m.roll_deg * kPi / 180, c = m.pitch_deg * kPi / 180;
  const Matrix z = {{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}};
  const Matrix y = {{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}};
  const Matrix x = {{1, 0, 0}, {0, std::cos(c), -std::sin(c)}, {0, std::sin(c), std::cos(c)}};
  Matrix zy;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      zy[i][j] = 0;
      for (int k = 0; k < 3; ++k) zy[i][j] += z[i][k] * y[k][j];
    }
  // r = Z·Y·X, and being a rotation its transpose undoes it, which MoveHead relies on.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = 0;
      for (int k = 0; k < 3; ++k) r[i][j] += zy[i][k] * x[k][j];
    }
}

// The grid of the copy: its sizes and, per stored axis, the millimetres from the source grid's
// centre to the copy's voxel 0 along the anatomical axis it runs on.
struct CopyGrid {
  int size[3];
  double start_mm[3];
  double source_centre_mm[3];
};

CopyGrid GridOf(const SourceHead& head, const CopyLayout& layout) {
  CopyGrid g;
  // This is the centre of the source's voxel centres, for example 0.5 * 181 * 1 = 90.5 mm for 182
  // voxels of 1 mm.
  for (int a = 0; a < 3; ++a) g.source_centre_mm[a] = 0.5 * (head.size[a] - 1) * head.voxel_mm[a];
  for (int i = 0; i < 3; ++i) {
    const int a = layout.order[i];
    const double extent = head.size[a] * head.voxel_mm[a];
    // Size 0 means cover the source extent: 182 mm at 3 mm voxels gives lround(60.67) = 61, never
    // fewer than 1. The start below is then -90 mm, which centres the grid on the source.
    g.size[i] = layout.size[i] > 0
                    ? layout.size[i]
                    : std::max(1, static_cast<int>(std::lround(extent / layout.voxel_mm[i])));
    g.start_mm[i] = -0.5 * (g.size[i] - 1) * layout.voxel_mm[i];
  }
  return g;
}

// The weights of the cubic convolution kernel (a = -0.5) for the four samples about a point a
// fraction t past the second.
void CubicWeights(double t, double w[4]) {
  // The four weights sum to 1 for every t, and at t = 0 they are 0, 1, 0, 0, so voxel values are
  // reproduced exactly at their centres.
  const double t2 = t * t, t3 = t2 * t;
  w[0] = -0.5 * t3 + t2 - 0.5 * t;
  w[1] = 1.5 * t3 - 2.5 * t2 + 1.0;
  w[2] = -1.5 * t3 + 2.0 * t2 + 0.5 * t;
  w[3] = 0.5 * t3 - 0.5 * t2;
}

// Cubic convolution between the source's voxel centres (sharper than trilinear, so that the
// copy's own blur does not move its plane); the border continued by its last voxel, 0 outside.
float SourceAt(const SourceHead& head, const double mm[3]) {
  double w[3][4];
  int j[3];
  for (int a = 0; a < 3; ++a) {
    const double v = mm[a] / head.voxel_mm[a];
    if (v < 0 || v > head.size[a] - 1) return 0.0f;
    // Capping j at size - 2 puts a point exactly on the last centre at t = 1, whose weights 0, 0,
    // 1, 0 select the last voxel, and it keeps j + 1 inside.
    j[a] = std::min(static_cast<int>(v), head.size[a] - 2);
    CubicWeights(v - j[a], w[a]);
  }
  // Strides are kept in 64 bits for the offset products, and taps past the border are clamped onto
  // the edge voxels.
  const int64_t sy = head.size[0], sz = int64_t(head.size[0]) * head.size[1];
  auto clamp = [&](int a, int i) { return std::min(std::max(i, 0), head.size[a] - 1); };
  double sum = 0;
  for (int dz = 0; dz < 4; ++dz) {
    const int64_t oz = clamp(2, j[2] + dz - 1) * sz;
    for (int dy = 0; dy < 4; ++dy) {
      const float* row = head.values.data() + oz + clamp(1, j[1] + dy - 1) * sy;
      double along_x = 0;
      for (int dx = 0; dx < 4; ++dx) along_x += w[0][dx] * row[clamp(0, j[0] + dx - 1)];
      sum += w[2][dz] * w[1][dy] * along_x;
    }
  }
  return static_cast<float>(sum);
}

// A smooth field in -1..1 over a head's size: two slow waves along random directions.
struct BiasField {
  double direction[2][3];
  double phase[2];
  // Normalised Gaussian draws give a direction uniform over the sphere. These draws precede any
  // noise draw from the same generator, so the seed fixes the field.
  explicit BiasField(std::mt19937* rng) {
    std::normal_distribution<double> normal(0, 1);
    std::uniform_real_distribution<double> angle(0, 2 * kPi);
    for (int w = 0; w < 2; ++w) {
      double length = 0;
      for (double& d : direction[w]) {
        d = normal(*rng);
        length += d * d;
      }
      for (double& d : direction[w]) d /= std::sqrt(length);
      phase[w] = angle(*rng);
    }
  }
  double At(const double mm[3]) const {
    constexpr double kWavelengthMm = 300;
    double sum = 0;
    for (int w = 0; w < 2; ++w) {
      const double along =
          direction[w][0] * mm[0] + direction[w][1] * mm[1] + direction[w][2] * mm[2];
      // Amplitudes 0.6 and 0.4 sum to 1, which keeps the field within -1..1, and the 300 mm
      // wavelength makes it change slowly across a head.
      sum += (w == 0 ? 0.6 : 0.4) * std::sin(2 * kPi * along / kWavelengthMm + phase[w]);
    }
    return sum;
  }
};

}  // namespace

bool ReadSourceHead(const std::string& path, SourceHead* head, std::string* error) {
  NiftiVolume nifti;
  const ReadStatus status = TryReadNifti(path.c_str(), &nifti);
  if (!status.ok()) {
    *error = status.message;
    return false;
  }
  if (!nifti.header.has_affine) {
    *error = path + ": no sform or qform to say where x = 0 lies";
    DestroyScene(nifti.scene);
    return false;
  }
  const Scene* s = nifti.scene;
  head->size[0] = s->xsize;
  head->size[1] = s->ysize;
  head->size[2] = s->zsize;
  head->voxel_mm[0] = s->dx;
  head->voxel_mm[1] = s->dy;
  head->voxel_mm[2] = s->dz;
  const size_t count = size_t(s->xsize) * s->ysize * s->zsize;
  head->values.assign(s->data, s->data + count);
  DestroyScene(nifti.scene);
  // x = affine[0] . (i, j, k, 1) = 0, with i = p[0] / voxel_mm[0] and so on.
  double length = 0;
  for (int a = 0; a < 3; ++a) {
    // Solving x = 0 for p gives the normal (A00/vx, A01/vy, A02/vz). Dividing by its length L
    // makes it a unit normal and the plane becomes n·p = -A03/L.
    head->header_midline.normal[a] = nifti.header.affine[0][a] / head->voxel_mm[a];
    length += head->header_midline.normal[a] * head->header_midline.normal[a];
  }
  length = std::sqrt(length);
  for (double& n : head->header_midline.normal) n /= length;
  head->header_midline.offset = -nifti.header.affine[0][3] / length;

  const float top = *std::max_element(head->values.begin(), head->values.end());
  std::vector<float> inside;
  double sum[3] = {0, 0, 0};
  size_t i = 0;
  for (int z = 0; z < head->size[2]; ++z)
    for (int y = 0; y < head->size[1]; ++y)
      for (int x = 0; x < head->size[0]; ++x, ++i) {
        // Voxels above a tenth of the maximum count as head, and the negated test also drops NaN
        // values.
        if (!(head->values[i] > 0.1f * top)) continue;
        inside.push_back(head->values[i]);
        sum[0] += x * head->voxel_mm[0];
        sum[1] += y * head->voxel_mm[1];
        sum[2] += z * head->voxel_mm[2];
      }
  for (int a = 0; a < 3; ++a) head->centre_mm[a] = sum[a] / double(inside.size());
  // nth_element places the 99th-percentile value at its index without sorting the rest, for
  // example index 990 of 1000 head voxels.
  std::nth_element(inside.begin(), inside.begin() + inside.size() * 99 / 100, inside.end());
  head->bright = inside[inside.size() * 99 / 100];
  return true;
}

std::string RealHeadsFolder() {
  const char* env = std::getenv("DORVANE_REAL_HEADS");
  return env != nullptr && env[0] != '\0' ? env : DORVANE_REAL_HEADS_DIR;
}

VolumeSamples HeadCopy::samples() const {
  // The pointer is into bytes, so the samples are usable only while this copy lives and bytes is
  // not resized.
  return VolumeSamples{
      bytes.data(), 1, {size[0], size[1], size[2]}, {voxel_mm[0], voxel_mm[1], voxel_mm[2]}};
}

HeadCopy MoveHead(const SourceHead& head, const HeadMotion& motion, const CopyLayout& layout,
                  const CopyDamage& damage) {
  const CopyGrid g = GridOf(head, layout);
  Matrix r;
  MotionRotation(motion, r);
  std::mt19937 rng(damage.seed);
  const BiasField bias(&rng);
  std::normal_distribution<double> noise(0, damage.noise_share * head.bright);
  // The lesion: in the left hemisphere (towards voxel 0 of the left-right axis), above the centre.
  const double lesion[3] = {head.centre_mm[0] - 28, head.centre_mm[1] + 5, head.centre_mm[2] + 20};
  const double lesion_r2 = damage.lesion_radius_mm * damage.lesion_radius_mm;

  HeadCopy copy;
  int thick[3];  // source samples across each copy voxel's thickness
  for (int i = 0; i < 3; ++i) {
    copy.size[i] = g.size[i];
    copy.voxel_mm[i] = layout.voxel_mm[i];
    if (layout.order[i] == 0) copy.left_right_axis = i;
    // These are the samples per copy voxel along each stored axis: a 3 mm copy voxel over 1 mm
    // source voxels takes 3, or 27 per voxel in all.
    thick[i] = std::max(
        1, static_cast<int>(std::lround(layout.voxel_mm[i] / head.voxel_mm[layout.order[i]])));
  }
  std::vector<float> values(size_t(g.size[0]) * g.size[1] * g.size[2]);
  size_t at = 0;
  int v[3];
  for (v[2] = 0; v[2] < g.size[2]; ++v[2])
    for (v[1] = 0; v[1] < g.size[1]; ++v[1])
      for (v[0] = 0; v[0] < g.size[0]; ++v[0], ++at) {
        double sum = 0, moved_centre[3] = {0, 0, 0};
        int t[3];
        for (t[2] = 0; t[2] < thick[2]; ++t[2])
          for (t[1] = 0; t[1] < thick[1]; ++t[1])
            for (t[0] = 0; t[0] < thick[0]; ++t[0]) {
              // The copy's point relative to the source grid's centre, anatomical order...
              double moved[3];
              for (int i = 0; i < 3; ++i) {
                // With 3 samples the offsets are -1/3, 0 and 1/3 of a voxel, centred on the
                // voxel's centre, and each stored axis is written into anatomical slot order[i].
                const double within = (t[i] + 0.5) / thick[i] - 0.5;
                moved[layout.order[i]] = g.start_mm[i] + (v[i] + within) * layout.voxel_mm[i];
              }
              // ...and where the motion brought it from.
              double source[3];
              for (int a = 0; a < 3; ++a) {
                source[a] = g.source_centre_mm[a];
                // Applies r transposed to (point - shift) and adds the source centre, which undoes
                // PointInCopy's forward map and measures from source voxel 0.
                for (int b = 0; b < 3; ++b) source[a] += r[b][a] * (moved[b] - motion.shift_mm[b]);
              }
              double value = SourceAt(head, source);
              if (lesion_r2 > 0) {
                double d2 = 0;
                for (int a = 0; a < 3; ++a) d2 += (source[a] - lesion[a]) * (source[a] - lesion[a]);
                // The lesion is tested at the source position, so it moves with the anatomy.
                if (d2 < lesion_r2) value = head.bright;
              }
              sum += value;
              for (int a = 0; a < 3; ++a) moved_centre[a] += moved[a];
            }
        const int samples = thick[0] * thick[1] * thick[2];
        for (double& m : moved_centre) m /= samples;
        // The bias is looked up at the voxel's copy position, so it stays fixed in the copy while
        // the head moves.
        double value = sum / samples * (1.0 + damage.bias_share * bias.At(moved_centre));
        // One draw is taken per copy voxel in storage order, after the bias draws, so the same
        // seed and layout give the same copy.
        if (damage.noise_share > 0) value += noise(rng);
        values[at] = static_cast<float>(std::max(0.0, value));
      }
  // The largest value maps to 255, and the 1e-6 floor keeps an all-zero copy from dividing by
  // zero.
  const float top = std::max(1e-6f, *std::max_element(values.begin(), values.end()));
  copy.bytes.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i)
    copy.bytes[i] = static_cast<unsigned char>(std::lround(values[i] * 255.0f / top));
  return copy;
}

void PointInCopy(const SourceHead& head, const HeadMotion& motion, const CopyLayout& layout,
                 const double source_mm[3], double copy_mm[3]) {
  const CopyGrid g = GridOf(head, layout);
  Matrix r;
  MotionRotation(motion, r);
  double moved[3];
  for (int a = 0; a < 3; ++a) {
    moved[a] = motion.shift_mm[a];
    for (int b = 0; b < 3; ++b) moved[a] += r[a][b] * (source_mm[b] - g.source_centre_mm[b]);
  }
  // The stored axes are picked out of anatomical order and measured from the copy's voxel 0. For
  // example, 0 mm with a start of -90 gives 90 mm, which is voxel 30 at 3 mm.
  for (int i = 0; i < 3; ++i) copy_mm[i] = moved[layout.order[i]] - g.start_mm[i];
}

MmPlane PlaneInCopy(const SourceHead& head, const HeadMotion& motion, const CopyLayout& layout,
                    const MmPlane& source_plane) {
  // The plane's point nearest the source's origin and its normal's tip, both moved.
  double point[3], tip[3], moved_point[3], moved_tip[3];
  for (int a = 0; a < 3; ++a) {
    // With a unit normal, normal times offset is the plane's point nearest the origin, and the tip
    // lies 1 mm off it along the normal.
    point[a] = source_plane.normal[a] * source_plane.offset;
    tip[a] = point[a] + source_plane.normal[a];
  }
  PointInCopy(head, motion, layout, point, moved_point);
  PointInCopy(head, motion, layout, tip, moved_tip);
  MmPlane plane;
  plane.offset = 0;
  for (int i = 0; i < 3; ++i) {
    // The motion and the axis reordering keep lengths, so the moved tip minus the moved point is
    // again a unit normal, and the offset follows from the moved point.
    plane.normal[i] = moved_tip[i] - moved_point[i];
    plane.offset += plane.normal[i] * moved_point[i];
  }
  return plane;
}

MmPlane ProposalInMm(const MidPlaneProposal& proposal, const double voxel_mm[3]) {
  return VoxelPlaneInMm(proposal.normal, proposal.offset, voxel_mm);
}

PlaneError ComparePlanes(const MmPlane& plane, const MmPlane& truth, const double centre_mm[3]) {
  const double* n = truth.normal;
  // from_truth becomes the signed distance of centre_mm from the true plane, so centre minus
  // from_truth·n is the nearest point on that plane.
  double cosine = 0, from_truth = -truth.offset;
  for (int i = 0; i < 3; ++i) {
    cosine += plane.normal[i] * n[i];
    from_truth += n[i] * centre_mm[i];
  }
  double distance = -plane.offset;
  for (int i = 0; i < 3; ++i) distance += plane.normal[i] * (centre_mm[i] - from_truth * n[i]);
  PlaneError e;
  // Taking |cosine| treats opposite normals as the same plane, which gives 0..90 degrees, and
  // capping at 1 keeps rounding from pushing acos out of its domain.
  e.angle_deg = std::acos(std::min(1.0, std::fabs(cosine))) * 180 / kPi;
  e.distance_mm = std::fabs(distance);
  return e;
}
