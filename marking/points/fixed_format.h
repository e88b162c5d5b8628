#pragma once
// Fixed-point number text that never depends on the process locale: the decimal separator is
// always a point, whatever locale the toolkit or the user has set.
#include <string>

// Appends `value` with `decimals` (0..20) digits after the point, rounded as printf("%.*f") rounds
// (to nearest, ties to even on the exact binary value); "nan" or "inf" for non-finite values.
void AppendFixed(std::string* out, double value, int decimals);

// The same, returned; a result that rounds to zero is written without a minus sign, so that a
// tiny negative value does not show as "-0.00" in a report.
std::string FixedForDisplay(double value, int decimals);
