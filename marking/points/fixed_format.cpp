/*
 * Writes doubles as fixed-point text through std::to_chars, which does not consult the locale.
 * FixedForDisplay drops the sign from a result that shows only zeros.
 */
#include "marking/points/fixed_format.h"

#include <charconv>
#include <cmath>

void AppendFixed(std::string* out, double value, int decimals) {
  if (!std::isfinite(value)) {
    if (std::isnan(value)) {
      out->append("nan");
    } else {
      out->append(value < 0 ? "-inf" : "inf");
    }
    return;
  }
  // 309 integer digits at most for a finite double, plus sign, point and up to 20 decimals.
  char buffer[340];
  // decimals is clamped to 0..20 so the buffer always fits; -3 becomes 0 and 25 becomes 20.
  const int precision = decimals < 0 ? 0 : (decimals > 20 ? 20 : decimals);
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  out->append(buffer, result.ptr);
}

std::string FixedForDisplay(double value, int decimals) {
  std::string text;
  AppendFixed(&text, value, decimals);
  // -0.0004 at 2 decimals gives "-0.00", which holds only '-', '0' and '.' and so loses its minus,
  // while "-0.01" keeps it.
  if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}
