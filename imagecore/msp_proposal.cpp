#include "imagecore/msp_proposal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// --- reading the volume ----------------------------------------------------------------------

// The samples along the left-right axis at position (a, b) of the other two axes.
class ProfileReader {
 public:
  ProfileReader(const VolumeSamples& v, int lr_axis) : v_(v), lr_(lr_axis) {
    a_ = lr_axis == 0 ? 1 : 0;
    b_ = lr_axis == 2 ? 1 : 2;
    const int64_t stride[3] = {1, v.size[0], int64_t(v.size[0]) * v.size[1]};
    lr_stride_ = stride[lr_];
    a_stride_ = stride[a_];
    b_stride_ = stride[b_];
  }
  int length() const { return v_.size[lr_]; }
  int a_size() const { return v_.size[a_]; }
  int b_size() const { return v_.size[b_]; }
  int a_axis() const { return a_; }
  int b_axis() const { return b_; }

  // Samples first..first+count-1 of the profile at (a, b) into out[0..count-1].
  void Read(int a, int b, int first, int count, float* out) const {
    const int64_t start = a * a_stride_ + b * b_stride_ + first * lr_stride_;
    switch (v_.sample_bytes) {
      case 1:
        Copy(static_cast<const unsigned char*>(v_.data), start, count, out);
        break;
      case 2:
        Copy(static_cast<const unsigned short*>(v_.data), start, count, out);
        break;
      default:
        Copy(static_cast<const int*>(v_.data), start, count, out);
        break;
    }
  }
  // One sample.
  float At(int64_t x, int64_t y, int64_t z) const {
    const int64_t i = x + y * v_.size[0] + z * int64_t(v_.size[0]) * v_.size[1];
    switch (v_.sample_bytes) {
      case 1:
        return static_cast<const unsigned char*>(v_.data)[i];
      case 2:
        return static_cast<const unsigned short*>(v_.data)[i];
      default:
        return static_cast<float>(static_cast<const int*>(v_.data)[i]);
    }
  }

 private:
  template <typename T>
  void Copy(const T* data, int64_t start, int count, float* out) const {
    const T* p = data + start;
    for (int i = 0; i < count; ++i, p += lr_stride_) out[i] = static_cast<float>(*p);
  }

  VolumeSamples v_;
  int lr_, a_, b_;
  int64_t lr_stride_, a_stride_, b_stride_;
};

// The intensity that separates the head from its background: the threshold that best splits a
// sparse sample of the voxels into two classes (largest between-class variance).
float ForegroundThreshold(const ProfileReader& reader, const VolumeSamples& v) {
  std::vector<float> values;
  const int step[3] = {std::max(1, v.size[0] / 64), std::max(1, v.size[1] / 64),
                       std::max(1, v.size[2] / 64)};
  for (int z = 0; z < v.size[2]; z += step[2])
    for (int y = 0; y < v.size[1]; y += step[1])
      for (int x = 0; x < v.size[0]; x += step[0]) values.push_back(reader.At(x, y, z));
  const auto [lo_it, hi_it] = std::minmax_element(values.begin(), values.end());
  const float lo = *lo_it, hi = *hi_it;
  if (!(hi > lo)) return hi;
  constexpr int kBins = 256;
  std::vector<double> count(kBins, 0.0);
  const double scale = (kBins - 1) / double(hi - lo);
  for (float f : values) count[static_cast<int>((f - lo) * scale)] += 1.0;
  double total_sum = 0.0;
  for (int i = 0; i < kBins; ++i) total_sum += i * count[i];
  const double total = static_cast<double>(values.size());
  double below = 0.0, below_sum = 0.0, best = -1.0;
  int best_bin = 0;
  for (int i = 0; i < kBins - 1; ++i) {
    below += count[i];
    below_sum += i * count[i];
    const double above = total - below;
    if (below == 0.0 || above == 0.0) continue;
    const double m0 = below_sum / below, m1 = (total_sum - below_sum) / above;
    const double between = below * above * (m0 - m1) * (m0 - m1);
    if (between > best) {
      best = between;
      best_bin = i;
    }
  }
  return static_cast<float>(lo + (best_bin + 0.5) / scale);
}

// --- mirror centres ------------------------------------------------------------------------

// How badly p differs from its reflection about the centre c2 / 2 (c2 in half voxels), over the
// `pairs` pairs of samples nearest to the centre. The caller keeps every pair inside p.
//   whole profiles: the sum of squared differences, which the head's outline dominates;
//   windows: one minus the correlation of the window with its reflection, which, unlike the sum
//   of squares, does not find a window of plain tissue as symmetric as one centred on the gap.
enum class Mismatch { kSquares, kCorrelation };

double MirrorMismatch(const float* p, int c2, int pairs, Mismatch kind) {
  // Even c2: pairs (m - d, m + d), d = 1..pairs, and m itself. Odd: (m - k, m + 1 + k),
  // k = 0..pairs-1.
  const bool has_middle = c2 % 2 == 0;
  const int first_left = has_middle ? c2 / 2 - 1 : (c2 - 1) / 2;
  if (kind == Mismatch::kSquares) {
    double sum = 0.0;
    for (int k = 0, l = first_left, r = c2 - first_left; k < pairs; ++k, --l, ++r) {
      const double d = double(p[l]) - double(p[r]);
      sum += d * d;
    }
    return sum;
  }
  double total = has_middle ? p[c2 / 2] : 0.0;
  for (int k = 0, l = first_left, r = c2 - first_left; k < pairs; ++k, --l, ++r)
    total += double(p[l]) + double(p[r]);
  const int count = 2 * pairs + (has_middle ? 1 : 0);
  const double mean = total / count;
  double spread = 0.0, cross = 0.0;
  if (has_middle) {
    const double d = p[c2 / 2] - mean;
    spread += d * d;
    cross += d * d;
  }
  for (int k = 0, l = first_left, r = c2 - first_left; k < pairs; ++k, --l, ++r) {
    const double dl = p[l] - mean, dr = p[r] - mean;
    spread += dl * dl + dr * dr;
    cross += 2.0 * dl * dr;
  }
  return spread > 0.0 ? 1.0 - cross / spread : 1.0;
}

// The centre (in voxels) among c2_first..c2_last (half voxels) that best matches the reflection,
// refined between half-voxel steps by a parabola through the best score and its neighbours.
double BestMirrorCentre(const float* p, int c2_first, int c2_last, int pairs, Mismatch kind) {
  std::vector<double> score(c2_last - c2_first + 1);
  int best = 0;
  for (int i = 0; i < static_cast<int>(score.size()); ++i) {
    score[i] = MirrorMismatch(p, c2_first + i, pairs, kind);
    if (score[i] < score[best]) best = i;
  }
  double offset = 0.0;
  if (best > 0 && best + 1 < static_cast<int>(score.size())) {
    const double s0 = score[best - 1], s1 = score[best], s2 = score[best + 1];
    const double curve = s0 - 2.0 * s1 + s2;
    if (curve > 0.0) offset = 0.5 * (s0 - s2) / curve;
  }
  return (c2_first + best + offset) / 2.0;
}

// --- robust plane fit ----------------------------------------------------------------------

struct Centre {
  double a, b, c;  // c is the mirror centre on the left-right axis at (a, b)
};

// c = u0 + u1 * a + u2 * b.
struct CentrePlane {
  double u0 = 0, u1 = 0, u2 = 0;
  double At(double a, double b) const { return u0 + u1 * a + u2 * b; }
};

// Weighted least squares; false when the weights leave the system singular.
bool WeightedFit(const std::vector<Centre>& pts, const std::vector<double>& w, CentrePlane* out) {
  double sw = 0, sa = 0, sb = 0, sc = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    sw += w[i];
    sa += w[i] * pts[i].a;
    sb += w[i] * pts[i].b;
    sc += w[i] * pts[i].c;
  }
  if (sw <= 0.0) return false;
  const double ma = sa / sw, mb = sb / sw, mc = sc / sw;
  double aa = 0, ab = 0, bb = 0, ac = 0, bc = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const double da = pts[i].a - ma, db = pts[i].b - mb, dc = pts[i].c - mc;
    aa += w[i] * da * da;
    ab += w[i] * da * db;
    bb += w[i] * db * db;
    ac += w[i] * da * dc;
    bc += w[i] * db * dc;
  }
  const double det = aa * bb - ab * ab;
  if (!(det > 1e-9 * (aa * bb + 1e-30))) return false;
  out->u1 = (ac * bb - bc * ab) / det;
  out->u2 = (aa * bc - ab * ac) / det;
  out->u0 = mc - out->u1 * ma - out->u2 * mb;
  return true;
}

double Median(std::vector<double> v) {
  const size_t mid = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + mid, v.end());
  return v[mid];
}

// Iteratively reweighted fit with Tukey's biweight: residuals beyond about 4.7 robust standard
// deviations get no weight at all. `start` is the first guess; `min_scale` keeps the scale from
// collapsing onto a few exact fits. Returns how many points kept weight.
int RobustFit(const std::vector<Centre>& pts, double min_scale, CentrePlane* plane) {
  constexpr double kTukey = 4.685;
  std::vector<double> w(pts.size(), 1.0), residual(pts.size());
  int kept = 0;
  for (int iteration = 0; iteration < 20; ++iteration) {
    for (size_t i = 0; i < pts.size(); ++i) residual[i] = pts[i].c - plane->At(pts[i].a, pts[i].b);
    std::vector<double> magnitude(residual.size());
    for (size_t i = 0; i < residual.size(); ++i) magnitude[i] = std::fabs(residual[i]);
    const double scale = std::max(min_scale, 1.4826 * Median(magnitude));
    const double limit = kTukey * scale;
    kept = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
      const double u = residual[i] / limit;
      w[i] = std::fabs(u) < 1.0 ? (1.0 - u * u) * (1.0 - u * u) : 0.0;
      if (w[i] > 0.0) ++kept;
    }
    CentrePlane next;
    if (!WeightedFit(pts, w, &next)) break;
    const bool settled = std::fabs(next.u0 - plane->u0) < 1e-4 &&
                         std::fabs(next.u1 - plane->u1) < 1e-7 &&
                         std::fabs(next.u2 - plane->u2) < 1e-7;
    *plane = next;
    if (settled) break;
  }
  return kept;
}

// Grid step that visits about `target` positions of an a_size x b_size plane.
int GridStep(int a_size, int b_size, double target) {
  const double step = std::sqrt(double(a_size) * double(b_size) / target);
  return std::max(1, static_cast<int>(std::ceil(step)));
}

constexpr size_t kMinCentres = 12;

// Pass 1: mirror centres of whole profiles over the middle half of the axis.
bool GlobalPass(const ProfileReader& reader, float threshold, CentrePlane* plane) {
  const int n = reader.length();
  const int pairs = n / 4;
  const int c2_first = 2 * pairs, c2_last = 2 * (n - 1 - pairs);
  if (pairs < 2 || c2_last < c2_first) return false;
  const int step = GridStep(reader.a_size(), reader.b_size(), 2500.0);
  std::vector<float> p(n);
  std::vector<Centre> centres;
  for (int b = step / 2; b < reader.b_size(); b += step) {
    for (int a = step / 2; a < reader.a_size(); a += step) {
      reader.Read(a, b, 0, n, p.data());
      const int inside = static_cast<int>(
          std::count_if(p.begin(), p.end(), [threshold](float f) { return f > threshold; }));
      if (inside < n / 8) continue;
      centres.push_back({double(a), double(b),
                         BestMirrorCentre(p.data(), c2_first, c2_last, pairs, Mismatch::kSquares)});
    }
  }
  if (centres.size() < kMinCentres) return false;
  std::vector<double> cs;
  for (const Centre& c : centres) cs.push_back(c.c);
  // A head lies nearly straight: a level plane at the median centre is a safe first guess.
  *plane = CentrePlane{Median(cs), 0.0, 0.0};
  RobustFit(centres, 1.0, plane);
  return true;
}

// Pass 2: mirror centres of narrow windows within `reach` voxels of `plane`.
int LocalPass(const ProfileReader& reader, float threshold, int reach, CentrePlane* plane) {
  const int n = reader.length();
  const int pairs = std::max(reach + 4, n / 32);
  const int span = reach + pairs;  // voxels read on each side of the predicted centre
  const int step = GridStep(reader.a_size(), reader.b_size(), 40000.0);
  std::vector<float> p(2 * span + 2);
  std::vector<Centre> centres;
  for (int b = 0; b < reader.b_size(); b += step) {
    for (int a = 0; a < reader.a_size(); a += step) {
      const double predicted = plane->At(a, b);
      const int first = static_cast<int>(std::floor(predicted)) - span;
      const int count = 2 * span + 2;
      if (first < 0 || first + count > n) continue;
      reader.Read(a, b, first, count, p.data());
      // Only windows well inside the head: where a window reaches the skull or the background,
      // the head's outline, symmetric about its own middle, competes with the midline.
      const int inside = static_cast<int>(
          std::count_if(p.begin(), p.end(), [threshold](float f) { return f > threshold; }));
      if (inside < count * 3 / 4) continue;
      // Half-voxel centres within reach of the prediction, relative to the window.
      const int c2_mid = static_cast<int>(std::lround(2.0 * (predicted - first)));
      const int c2_first = std::max(c2_mid - 2 * reach, 2 * pairs);
      const int c2_last = std::min(c2_mid + 2 * reach, 2 * (count - 1 - pairs));
      if (c2_last - c2_first < 2) continue;
      const double c = BestMirrorCentre(p.data(), c2_first, c2_last, pairs, Mismatch::kCorrelation);
      centres.push_back({double(a), double(b), first + c});
    }
  }
  if (centres.size() < kMinCentres) return 0;
  return RobustFit(centres, 0.25, plane);
}

}  // namespace

MidPlaneProposal ProposeMidPlane(const VolumeSamples& volume, int left_right_axis) {
  MidPlaneProposal result;
  result.refusal = "no head found: too little of the volume stands out from its background";
  if (volume.data == nullptr || left_right_axis < 0 || left_right_axis > 2) return result;
  for (int s : volume.size)
    if (s < 1) return result;
  const ProfileReader reader(volume, left_right_axis);
  const float threshold = ForegroundThreshold(reader, volume);

  CentrePlane plane;
  if (!GlobalPass(reader, threshold, &plane)) return result;
  int used = 0;
  for (int reach : {6, 3, 2}) {
    const int kept = LocalPass(reader, threshold, reach, &plane);
    if (kept > 0) used = kept;
  }

  // x_lr = u0 + u1 * x_a + u2 * x_b, as normal . x = offset.
  double n[3] = {0, 0, 0};
  n[left_right_axis] = 1.0;
  n[reader.a_axis()] = -plane.u1;
  n[reader.b_axis()] = -plane.u2;
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int i = 0; i < 3; ++i) result.normal[i] = n[i] / length;
  result.offset = plane.u0 / length;
  result.profiles_used = used;
  result.found = true;
  result.refusal.clear();
  return result;
}
