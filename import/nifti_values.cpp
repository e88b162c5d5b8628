#include "import/nifti_values.h"

#include <nifti2_io.h>

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

bool ScalingApplies(double slope, double inter) {
  return slope != 0.0 && std::isfinite(slope) && std::isfinite(inter) &&
         !(slope == 1.0 && inter == 0.0);
}

// Types whose every value fits an int: copied without looking at the range.
template <typename T>
constexpr bool kAlwaysFitsInt = std::is_integral<T>::value && sizeof(T) < sizeof(int);

template <typename T>
ValueMapping Convert(const T* in, size_t n, double slope, double inter, int* out) {
  const bool scaled = ScalingApplies(slope, inter);
  if constexpr (kAlwaysFitsInt<T>) {
    if (!scaled) {
      for (size_t i = 0; i < n; ++i) out[i] = in[i];
      return ValueMapping{true, 0.0, 0.0};
    }
  }
  auto value = [&](size_t i) {
    const double v = static_cast<double>(in[i]);
    return scaled ? slope * v + inter : v;
  };

  double low = INFINITY, high = -INFINITY;
  bool whole_ints = true;
  for (size_t i = 0; i < n; ++i) {
    const double v = value(i);
    if (std::isfinite(v)) {
      if (v < low) low = v;
      if (v > high) high = v;
    }
    // Not finite, a fraction or beyond int: the whole volume is mapped.
    if (!(v >= INT_MIN && v <= INT_MAX && v == std::floor(v))) whole_ints = false;
  }
  if (whole_ints) {
    // 64-bit integers convert exactly through double only up to 2^53; within int they do.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int>(value(i));
    return ValueMapping{true, 0.0, 0.0};
  }
  const double span = high - low;
  const double factor = span > 0.0 ? kMappedMaximum / span : 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double v = value(i);
    if (std::isnan(v) || v == -INFINITY) {
      out[i] = 0;
    } else if (v == INFINITY) {
      out[i] = kMappedMaximum;
    } else {
      out[i] = static_cast<int>(std::lround((v - low) * factor));
    }
  }
  return ValueMapping{false, low, high};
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

ValueMapping ConvertNiftiValues(int datatype, const void* data, size_t n, double slope,
                                double inter, int* out) {
  switch (datatype) {
    case DT_INT8:
      return Convert(static_cast<const int8_t*>(data), n, slope, inter, out);
    case DT_UINT8:
      return Convert(static_cast<const uint8_t*>(data), n, slope, inter, out);
    case DT_INT16:
      return Convert(static_cast<const int16_t*>(data), n, slope, inter, out);
    case DT_UINT16:
      return Convert(static_cast<const uint16_t*>(data), n, slope, inter, out);
    case DT_INT32:
      return Convert(static_cast<const int32_t*>(data), n, slope, inter, out);
    case DT_UINT32:
      return Convert(static_cast<const uint32_t*>(data), n, slope, inter, out);
    case DT_INT64:
      return Convert(static_cast<const int64_t*>(data), n, slope, inter, out);
    case DT_UINT64:
      return Convert(static_cast<const uint64_t*>(data), n, slope, inter, out);
    case DT_FLOAT32:
      return Convert(static_cast<const float*>(data), n, slope, inter, out);
    default:
      return Convert(static_cast<const double*>(data), n, slope, inter, out);
  }
}
