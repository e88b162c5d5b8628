#include "msp/plane_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double Dot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// f(s, t) = constant + ds * s + dt * t over the rectangle [s0, s1] x [t0, t1].
struct AffineOnRectangle {
  double constant, ds, dt;
  double s0, s1, t0, t1;

  double At(double s, double t) const { return constant + ds * s + dt * t; }
};

struct Point2 {
  double s, t;
};

// Keeps the part of the convex polygon where sign * f >= 0.
std::vector<Point2> ClipToSide(const std::vector<Point2>& polygon, const AffineOnRectangle& f,
                               double sign) {
  std::vector<Point2> kept;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Point2 p = polygon[i];
    const Point2 q = polygon[(i + 1) % polygon.size()];
    const double fp = sign * f.At(p.s, p.t);
    const double fq = sign * f.At(q.s, q.t);
    if (fp >= 0) kept.push_back(p);
    if ((fp < 0 && fq > 0) || (fp > 0 && fq < 0)) {
      const double r = fp / (fp - fq);
      kept.push_back(Point2{p.s + r * (q.s - p.s), p.t + r * (q.t - p.t)});
    }
  }
  return kept;
}

// The integral of f over a convex polygon: its area times f at its centroid (f is affine).
double IntegralOverPolygon(const std::vector<Point2>& polygon, const AffineOnRectangle& f) {
  double twice_area = 0, cs = 0, ct = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Point2 p = polygon[i];
    const Point2 q = polygon[(i + 1) % polygon.size()];
    const double cross = p.s * q.t - q.s * p.t;
    twice_area += cross;
    cs += (p.s + q.s) * cross;
    ct += (p.t + q.t) * cross;
  }
  if (twice_area == 0) return 0;
  return twice_area / 2 * f.At(cs / (3 * twice_area), ct / (3 * twice_area));
}

// The mean of |f| over a segment from u = 0 to 1 with end values f0 and f1.
double MeanAbsOnSegment(double f0, double f1) {
  if ((f0 >= 0) == (f1 >= 0) || f0 == 0 || f1 == 0) return std::fabs(f0 + f1) / 2;
  const double root = f0 / (f0 - f1);
  return (std::fabs(f0) * root + std::fabs(f1) * (1 - root)) / 2;
}

// The mean of |f| over the rectangle, exact: where f changes sign inside, the rectangle is cut
// along f = 0 and each part contributes its area times f at its centroid. A rectangle without
// area is a segment or a point.
double MeanAbsOverRectangle(const AffineOnRectangle& f) {
  const double width = f.s1 - f.s0, height = f.t1 - f.t0;
  if (width == 0 || height == 0) {
    return MeanAbsOnSegment(f.At(f.s0, f.t0), f.At(f.s1, f.t1));
  }
  const std::vector<Point2> corners = {{f.s0, f.t0}, {f.s1, f.t0}, {f.s1, f.t1}, {f.s0, f.t1}};
  bool any_positive = false, any_negative = false;
  for (const Point2& c : corners) {
    const double v = f.At(c.s, c.t);
    any_positive |= v > 0;
    any_negative |= v < 0;
  }
  if (!(any_positive && any_negative)) {
    return std::fabs(f.At((f.s0 + f.s1) / 2, (f.t0 + f.t1) / 2));
  }
  const double positive = IntegralOverPolygon(ClipToSide(corners, f, 1.0), f);
  const double negative = IntegralOverPolygon(ClipToSide(corners, f, -1.0), f);
  return (positive - negative) / (width * height);
}

double LargestAbsAtCorners(const AffineOnRectangle& f) {
  return std::max({std::fabs(f.At(f.s0, f.t0)), std::fabs(f.At(f.s1, f.t0)),
                   std::fabs(f.At(f.s0, f.t1)), std::fabs(f.At(f.s1, f.t1))});
}

// The distance from `to` of the point of `from` above (s, t) on axes `sa` and `ta`, as an affine
// function of s and t; `k` is the crossing axis.
AffineOnRectangle DistanceOfPlaneFromPlane(const Plane& from, const Plane& to, int k, int sa,
                                           int ta, const Box& box) {
  const double ratio = to.normal[k] / from.normal[k];
  return AffineOnRectangle{ratio * from.offset - to.offset,
                           to.normal[sa] - ratio * from.normal[sa],
                           to.normal[ta] - ratio * from.normal[ta],
                           box.low[sa],
                           box.high[sa],
                           box.low[ta],
                           box.high[ta]};
}

// Below this a normal's component along the crossing axis is taken as zero.
constexpr double kAlongAxis = 1e-12;

}  // namespace

double PlaneAngleDegrees(const Plane& a, const Plane& b) {
  const double* n = a.normal;
  const double* m = b.normal;
  const double cross[3] = {n[1] * m[2] - n[2] * m[1], n[2] * m[0] - n[0] * m[2],
                           n[0] * m[1] - n[1] * m[0]};
  // atan2 of sine and cosine stays accurate near 0, where acos of the cosine does not.
  return std::atan2(std::sqrt(Dot(cross, cross)), std::fabs(Dot(n, m))) * 180.0 / kPi;
}

double DistanceFromPlane(const Plane& plane, const VoxelPoint& p) {
  return std::fabs(plane.normal[0] * p.x + plane.normal[1] * p.y + plane.normal[2] * p.z -
                   plane.offset);
}

double MeanDistanceFromPlane(const Plane& plane, const std::vector<VoxelPoint>& points) {
  double sum = 0;
  for (const VoxelPoint& p : points) sum += DistanceFromPlane(plane, p);
  return sum / static_cast<double>(points.size());
}

Box BoundingBox(const std::vector<VoxelPoint>& a, const std::vector<VoxelPoint>& b) {
  const VoxelPoint& first = a.empty() ? b.front() : a.front();
  Box box{{first.x, first.y, first.z}, {first.x, first.y, first.z}};
  for (const std::vector<VoxelPoint>* points : {&a, &b}) {
    for (const VoxelPoint& p : *points) {
      const double c[3] = {p.x, p.y, p.z};
      for (int i = 0; i < 3; ++i) {
        box.low[i] = std::min(box.low[i], c[i]);
        box.high[i] = std::max(box.high[i], c[i]);
      }
    }
  }
  return box;
}

PlaneSeparation SeparationAcrossBox(const Plane& a, const Plane& b, const Box& box) {
  // Turn b's normal to a's side, so that the crossing axis is the one both normals lie along.
  const double side = Dot(a.normal, b.normal) < 0 ? -1.0 : 1.0;
  int k = 0;
  for (int i = 1; i < 3; ++i) {
    if (std::fabs(a.normal[i] + side * b.normal[i]) > std::fabs(a.normal[k] + side * b.normal[k])) {
      k = i;
    }
  }
  PlaneSeparation result;
  if (std::fabs(a.normal[k]) < kAlongAxis || std::fabs(b.normal[k]) < kAlongAxis) return result;
  const int sa = (k + 1) % 3, ta = (k + 2) % 3;
  const AffineOnRectangle a_from_b = DistanceOfPlaneFromPlane(a, b, k, sa, ta, box);
  const AffineOnRectangle b_from_a = DistanceOfPlaneFromPlane(b, a, k, sa, ta, box);
  // A plane's area above the rectangle is the rectangle's area over |normal[k]|.
  const double weight_a = 1 / std::fabs(a.normal[k]);
  const double weight_b = 1 / std::fabs(b.normal[k]);
  result.measured = true;
  result.mean =
      (weight_a * MeanAbsOverRectangle(a_from_b) + weight_b * MeanAbsOverRectangle(b_from_a)) /
      (weight_a + weight_b);
  result.largest = std::max(LargestAbsAtCorners(a_from_b), LargestAbsAtCorners(b_from_a));
  return result;
}
