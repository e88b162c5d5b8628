/*
 * Writes SVG plots as strings on a fixed 420 by 240 canvas with margins. Linear scales map data to
 * pixel positions, with larger values higher up. Open writes the svg element, its data- attributes
 * and the title. Axes, level lines and the data follow, and each public function appends the
 * closing tag. Empty input gives a paragraph note instead of a plot.
 */
#include "msp/agreement_plots.h"

#include <algorithm>
#include <cmath>

#include "marking/points/fixed_format.h"
#include "msp/agreement_summary.h"
#include "msp/offset_agreement.h"
#include "msp/report_markup.h"

namespace {

constexpr double kWidth = 420;
constexpr double kHeight = 240;
constexpr double kLeft = 56;    // room for the value axis's numbers
constexpr double kRight = 150;  // room for the lines' names
constexpr double kTop = 28;
constexpr double kBottom = 34;

std::string Figure(double value) {
  return FixedForDisplay(value, 4);
}

std::string At(double value) {
  return FixedForDisplay(value, 1);
}

// Each channel becomes two lowercase hex digits, high nibble first. Red 200 gives "c8", since 200
// >> 4 is 12 and 200 & 15 is 8.
std::string Hex(RgbColour c) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "#";
  for (const unsigned char v : {c.red, c.green, c.blue}) {
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

// A linear scale from [low, high] onto [from, to], widened when the range is empty.
struct Scale {
  double low, high, from, to;
  double operator()(double v) const {
    // When high does not exceed low, the span is taken as 1 so the division stays finite; with low
    // = high = 3 the value 3 maps to `from`.
    const double span = high > low ? high - low : 1;
    return from + (v - low) / span * (to - from);
  }
};

std::string Open(const std::string& title, const std::string& data) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"plot\" width=\"" + At(kWidth) +
         "\" height=\"" + At(kHeight) + "\" viewBox=\"0 0 " + At(kWidth) + " " + At(kHeight) +
         "\"" + data + ">\n<title>" + EscapeMarkup(title) + "</title>\n<text x=\"" + At(kLeft) +
         "\" y=\"16\" class=\"plot-title\">" + EscapeMarkup(title) + "</text>\n";
}

std::string Axes(const Scale& y, const std::string& unit, const std::string& x_name) {
  const double x0 = kLeft, x1 = kWidth - kRight, y0 = kHeight - kBottom;
  std::string out = "<path class=\"axis\" d=\"M" + At(x0) + " " + At(kTop) + " V" + At(y0) +
                    " H" + At(x1) + "\" fill=\"none\" stroke=\"#888\"/>\n";
  // Labels sit at the bottom, middle and top of the value range, each placed 4 units below its
  // level.
  for (const double v : {y.low, (y.low + y.high) / 2, y.high}) {
    out += "<text x=\"" + At(x0 - 4) + "\" y=\"" + At(y(v) + 4) +
           "\" text-anchor=\"end\" class=\"tick\">" + FixedForDisplay(v, 2) + "</text>\n";
  }
  out += "<text x=\"" + At(x0) + "\" y=\"" + At(kHeight - 8) + "\" class=\"tick\">" +
         EscapeMarkup(x_name) + "</text>\n";
  out += "<text x=\"12\" y=\"" + At((kTop + y0) / 2) + "\" class=\"tick\" transform=\"rotate(-90 12 " +
         At((kTop + y0) / 2) + ")\" text-anchor=\"middle\">" + EscapeMarkup(unit) + "</text>\n";
  return out;
}

// Draws a dashed line across the plot area at `value`, with the name and the value written right
// of it.
std::string Level(const Scale& y, double value, const std::string& name, const char* dash) {
  const double x0 = kLeft, x1 = kWidth - kRight;
  return "<line x1=\"" + At(x0) + "\" x2=\"" + At(x1) + "\" y1=\"" + At(y(value)) + "\" y2=\"" +
         At(y(value)) + "\" stroke=\"#ddd\" stroke-dasharray=\"" + dash + "\"/>\n<text x=\"" +
         At(x1 + 6) + "\" y=\"" + At(y(value) + 4) + "\" class=\"level\">" + name + " " +
         Figure(value) + "</text>\n";
}

std::string Nothing(const std::string& title) {
  return "<p class=\"no-plot\">" + EscapeMarkup(title) + ": nothing measured</p>\n";
}

}  // namespace

std::string SortedValuesSvg(const std::string& title, const std::string& unit,
                            const std::vector<double>& values, RgbColour colour) {
  if (values.empty()) return Nothing(title);
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  const SummaryFigures f = Summarise(values);
  // The value axis starts at 0 and ends 5% above the larger of the largest value and the 95th
  // percentile; a largest value of 2.0 gives a top of 2.1.
  const Scale y{0, std::max(sorted.back(), f.percentile95) * 1.05, kHeight - kBottom, kTop};
  // Ranks spread over 0..n-1. For a single value the range is widened to 1, so its point sits at
  // the left.
  const Scale x{0, static_cast<double>(std::max<size_t>(sorted.size() - 1, 1)), kLeft + 4,
                kWidth - kRight - 4};
  std::string out = Open(title, " data-count=\"" + std::to_string(f.count) + "\" data-median=\"" +
                                    Figure(f.median) + "\" data-percentile95=\"" +
                                    Figure(f.percentile95) + "\"");
  out += Axes(y, unit, "volumes, sorted");
  out += Level(y, f.median, "median", "4 3") + Level(y, f.percentile95, "95th percentile", "1 3");
  out += "<path fill=\"none\" stroke=\"" + Hex(colour) + "\" stroke-width=\"1.5\" d=\"";
  for (size_t i = 0; i < sorted.size(); ++i) {
    out += (i == 0 ? "M" : " L") + At(x(static_cast<double>(i))) + " " + At(y(sorted[i]));
  }
  out += "\"/>\n";
  // A path of one point draws no visible line, so a single value also gets a dot.
  if (sorted.size() == 1) {
    out += "<circle cx=\"" + At(x(0)) + "\" cy=\"" + At(y(sorted[0])) + "\" r=\"2.5\" fill=\"" +
           Hex(colour) + "\"/>\n";
  }
  return out + "</svg>\n";
}

std::string BlandAltmanSvg(const std::string& title, const std::vector<double>& means,
                           const std::vector<double>& differences, RgbColour colour) {
  if (differences.empty()) return Nothing(title);
  const LimitsOfAgreement limits = AgreementLimits(differences);
  // The range always covers 0, both limits and every difference. The pad adds 8% of that range on
  // each side, at least 0.05, so a range of -1..1 gives a pad of 0.16.
  double low = std::min(limits.lower, 0.0), high = std::max(limits.upper, 0.0);
  for (const double d : differences) {
    low = std::min(low, d);
    high = std::max(high, d);
  }
  const double pad = std::max((high - low) * 0.08, 0.05);
  const Scale y{low - pad, high + pad, kHeight - kBottom, kTop};
  const auto [least, most] = std::minmax_element(means.begin(), means.end());
  // Means are widened by half a millimetre each side, so equal means still get a span of 1.
  const Scale x{*least - 0.5, *most + 0.5, kLeft + 4, kWidth - kRight - 4};
  std::string out = Open(title, " data-count=\"" + std::to_string(limits.count) +
                                    "\" data-bias=\"" + Figure(limits.bias) + "\" data-lower=\"" +
                                    Figure(limits.lower) + "\" data-upper=\"" +
                                    Figure(limits.upper) + "\"");
  out += Axes(y, "difference (mm)", "mean offset (mm)");
  out += Level(y, limits.upper, "upper limit", "1 3") + Level(y, limits.bias, "bias", "4 3") +
         Level(y, limits.lower, "lower limit", "1 3");
  // means[i] pairs with differences[i], so `means` must be at least as long as `differences`.
  for (size_t i = 0; i < differences.size(); ++i) {
    out += "<circle cx=\"" + At(x(means[i])) + "\" cy=\"" + At(y(differences[i])) +
           "\" r=\"2\" fill=\"" + Hex(colour) + "\"/>\n";
  }
  return out + "</svg>\n";
}
