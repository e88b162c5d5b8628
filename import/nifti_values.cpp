#include "import/nifti_values.h"

#include <nifti2_io.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

bool ScalingApplies(double slope, double inter) {
  return slope != 0.0 && std::isfinite(slope) && std::isfinite(inter) &&
         !(slope == 1.0 && inter == 0.0);
}

// Types whose every value fits an int: kept as they are unless scaled, without a look at them.
template <typename T>
constexpr bool kAlwaysFitsInt = std::is_integral<T>::value && sizeof(T) < sizeof(int);

// The stored value i as the rule sees it.
template <typename T, bool kScaled>
struct Values {
  const T* in;
  double slope, inter;
  double operator[](size_t i) const {
    const double v = static_cast<double>(in[i]);
    return kScaled ? slope * v + inter : v;
  }
};

// round() of x in 0..INT_MAX, halves away from zero as lround rounds, in arithmetic alone so
// that the loops over the values are vectorised: x - trunc(x) is exact, and doubled it is 1 or more
// exactly when the fraction is a half or more.
inline int RoundNonNegative(double x) {
  const int whole = static_cast<int>(x);
  return whole + static_cast<int>((x - static_cast<double>(whole)) * 2.0);
}

// A value outside the range the mapping was made from (a bit pattern that no voxel holds, converted
// for a lookup table of every pattern) lands on the nearer end instead of beyond int; values within
// the range are unchanged. Written with min and max, which the lanes below vectorise.
inline double WithinMapped(double x) {
  return std::min(static_cast<double>(kMappedMaximum), std::max(0.0, x));
}
// The same for kept values: a whole number within int stays as it is; others (again only patterns
// that no voxel holds) land on the nearer end of int, not-a-number on INT_MIN.
inline int WithinInt(double v) {
  const double within = std::min(static_cast<double>(INT_MAX), std::max(double{INT_MIN}, v));
  return static_cast<int>(within);
}

// Where a mapped value lands: the finite value v becomes round((v - low) * factor).
struct MappedScale {
  double low;
  double factor;  // 0 for a range of one value
  // 1, or the power of two both sides are taken at when high - low or its factor would overflow
  // a double (a range wider than the doubles reach, or narrower than a few of their smallest
  // steps); scaling by it is exact, so the order of the values and their ratios stay. 2^128 lifts
  // even a range of one smallest step (2^-1074) far enough; the values of so narrow a range are
  // all below 2^-900, so none overflows.
  double power;

  explicit MappedScale(const ValueMapping& m) : low(m.low), factor(0.0), power(1.0) {
    if (!(m.high > m.low)) return;
    const double span = m.high - m.low;
    if (!std::isfinite(span)) {
      power = 0.5;
    } else if (!std::isfinite(kMappedMaximum / span)) {
      power = 0x1p128;
    }
    factor = kMappedMaximum / (m.high * power - m.low * power);
  }
  int operator()(double v) const {
    if (std::isnan(v) || v == -INFINITY) return 0;
    if (v == INFINITY) return kMappedMaximum;
    return RoundNonNegative(WithinMapped((v * power - low * power) * factor));
  }
};

struct RangeState {
  bool whole_ints;
  double low, high;  // of the finite values
  bool positive_infinity;
  bool all_finite;
};

// The lanes below take the values eight at a time in loops of fixed length, which the compiler
// turns into vector instructions; the few values after the last full eight take the plain rule.
constexpr int kLanes = 8;
// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 in size to a whole number.
constexpr double kWholeNumber = 6755399441055744.0;

// The range of n values of a type that always fits an int, unscaled: only its extremes.
template <typename T>
void AddIntegers(const T* in, size_t n, RangeState* r) {
  T low[kLanes], high[kLanes];
  std::fill(low, low + kLanes, std::numeric_limits<T>::max());
  std::fill(high, high + kLanes, std::numeric_limits<T>::lowest());
  size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    for (int j = 0; j < kLanes; ++j) {
      const T v = in[i + j];
      low[j] = v < low[j] ? v : low[j];
      high[j] = v > high[j] ? v : high[j];
    }
  }
  for (; i < n; ++i) {
    low[0] = std::min(low[0], in[i]);
    high[0] = std::max(high[0], in[i]);
  }
  r->low = std::min<double>(r->low, *std::min_element(low, low + kLanes));
  r->high = std::max<double>(r->high, *std::max_element(high, high + kLanes));
}

// The plain rule, value by value, for values of any kind.
template <typename T, bool kScaled>
void AddAny(const Values<T, kScaled>& value, size_t first, size_t n, RangeState* r) {
  for (size_t i = first; i < first + n; ++i) {
    const double v = value[i];
    if (std::isfinite(v)) {
      r->low = std::min(r->low, v);
      r->high = std::max(r->high, v);
    } else {
      r->all_finite = false;
      r->positive_infinity = r->positive_infinity || v == INFINITY;
    }
    // Not finite, a fraction or beyond int: the whole volume is mapped.
    r->whole_ints = r->whole_ints && v >= INT_MIN && v <= INT_MAX && v == std::floor(v);
  }
}

// The range of n values in lanes; false, leaving *r alone, when one of them is not finite.
template <typename T, bool kScaled>
bool AddFinite(const Values<T, kScaled>& value, size_t n, RangeState* r) {
  const size_t full = n - n % kLanes;
  // v * 0 is 0 for a finite value and not a number otherwise, which then stays in the sum.
  double low[kLanes], high[kLanes], zero[kLanes] = {};
  std::fill(low, low + kLanes, r->low);
  std::fill(high, high + kLanes, r->high);
  for (size_t i = 0; i < full; i += kLanes) {
    for (int j = 0; j < kLanes; ++j) {
      const double v = value[i + j];
      low[j] = v < low[j] ? v : low[j];
      high[j] = v > high[j] ? v : high[j];
      zero[j] += v * 0.0;
    }
  }
  for (const double z : zero) {
    if (z != 0.0) return false;
  }
  long long whole[kLanes];
  std::fill(whole, whole + kLanes, r->whole_ints ? 1 : 0);
  for (size_t i = 0; i < full && r->whole_ints; i += kLanes) {
    for (int j = 0; j < kLanes; ++j) {
      const double v = value[i + j];
      whole[j] &= (v >= INT_MIN) & (v <= INT_MAX) & ((v + kWholeNumber) - kWholeNumber == v);
    }
  }
  RangeState lanes = *r;
  lanes.low = *std::min_element(low, low + kLanes);
  lanes.high = *std::max_element(high, high + kLanes);
  lanes.whole_ints = std::count(whole, whole + kLanes, 0) == 0;
  AddAny(value, full, n - full, &lanes);
  if (!lanes.all_finite) return false;
  *r = lanes;
  return true;
}

template <typename T, bool kScaled>
void AddValues(const Values<T, kScaled>& value, size_t n, RangeState* r) {
  if constexpr (kAlwaysFitsInt<T> && !kScaled) {
    AddIntegers(value.in, n, r);
  } else if (!AddFinite(value, n, r)) {
    AddAny(value, 0, n, r);
  }
}

template <typename T, bool kScaled>
void Convert(const Values<T, kScaled>& value, size_t n, const ValueMapping& mapping,
             bool all_finite, int* out) {
  if (mapping.exact) {
    // Every value is a whole number within int, or the volume would be mapped.
    for (size_t i = 0; i < n; ++i) out[i] = WithinInt(value[i]);
    return;
  }
  const MappedScale scale(mapping);
  size_t i = 0;
  if (all_finite && scale.power == 1.0) {
    for (; i + kLanes <= n; i += kLanes) {
      for (int j = 0; j < kLanes; ++j) {
        out[i + j] = RoundNonNegative(WithinMapped((value[i + j] - scale.low) * scale.factor));
      }
    }
  }
  for (; i < n; ++i) out[i] = scale(value[i]);
}

// Calls `visit` with the data typed as the NIfTI type says.
template <typename Visit>
void WithType(int datatype, const void* data, Visit visit) {
  switch (datatype) {
    case DT_INT8:
      return visit(static_cast<const int8_t*>(data));
    case DT_UINT8:
      return visit(static_cast<const uint8_t*>(data));
    case DT_INT16:
      return visit(static_cast<const int16_t*>(data));
    case DT_UINT16:
      return visit(static_cast<const uint16_t*>(data));
    case DT_INT32:
      return visit(static_cast<const int32_t*>(data));
    case DT_UINT32:
      return visit(static_cast<const uint32_t*>(data));
    case DT_INT64:
      return visit(static_cast<const int64_t*>(data));
    case DT_UINT64:
      return visit(static_cast<const uint64_t*>(data));
    case DT_FLOAT32:
      return visit(static_cast<const float*>(data));
    default:
      return visit(static_cast<const double*>(data));
  }
}

}  // namespace

bool IsConvertibleNiftiType(int datatype) {
  switch (datatype) {
    case DT_INT8:
    case DT_UINT8:
    case DT_INT16:
    case DT_UINT16:
    case DT_INT32:
    case DT_UINT32:
    case DT_INT64:
    case DT_UINT64:
    case DT_FLOAT32:
    case DT_FLOAT64:
      return true;
    default:
      return false;
  }
}

NiftiValueRange::NiftiValueRange(int datatype, double slope, double inter)
    : datatype_(datatype), slope_(slope), inter_(inter), low_(INFINITY), high_(-INFINITY) {}

void NiftiValueRange::Add(const void* data, size_t n) {
  const bool scaled = ScalingApplies(slope_, inter_);
  RangeState r{whole_ints_, low_, high_, positive_infinity_, all_finite_};
  WithType(datatype_, data, [&](auto in) {
    using T = std::remove_const_t<std::remove_pointer_t<decltype(in)>>;
    if (scaled) {
      AddValues(Values<T, true>{in, slope_, inter_}, n, &r);
    } else {
      AddValues(Values<T, false>{in, slope_, inter_}, n, &r);
    }
  });
  whole_ints_ = r.whole_ints;
  low_ = r.low;
  high_ = r.high;
  positive_infinity_ = r.positive_infinity;
  all_finite_ = r.all_finite;
}

ValueMapping NiftiValueRange::Mapping() const {
  if (whole_ints_) return ValueMapping{true, 0.0, 0.0};
  return ValueMapping{false, low_, high_};
}

int NiftiValueRange::Largest() const {
  if (whole_ints_) return high_ >= low_ ? static_cast<int>(high_) : 0;
  // The mapping grows with the value, so the largest finite value gives the largest result.
  const MappedScale scale(Mapping());
  int largest = high_ >= low_ ? scale(high_) : 0;
  if (positive_infinity_) largest = std::max(largest, kMappedMaximum);
  return largest;
}

void ConvertNiftiValues(const NiftiValueRange& range, const ValueMapping& mapping, const void* data,
                        size_t n, int* out) {
  const bool scaled = ScalingApplies(range.slope(), range.inter());
  WithType(range.datatype(), data, [&](auto in) {
    using T = std::remove_const_t<std::remove_pointer_t<decltype(in)>>;
    if (scaled) {
      Convert(Values<T, true>{in, range.slope(), range.inter()}, n, mapping, range.all_finite(),
              out);
    } else {
      Convert(Values<T, false>{in, range.slope(), range.inter()}, n, mapping, range.all_finite(),
              out);
    }
  });
}

ValueMapping ConvertNiftiValues(int datatype, const void* data, size_t n, double slope,
                                double inter, int* out) {
  NiftiValueRange range(datatype, slope, inter);
  range.Add(data, n);
  const ValueMapping mapping = range.Mapping();
  ConvertNiftiValues(range, mapping, data, n, out);
  return mapping;
}
