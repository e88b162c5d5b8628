#pragma once
// The agreement of two folders as vector pictures (SVG) for the report's page: a measure per
// volume sorted, with agree's median and 95th percentile marked, and the offsets' Bland-Altman
// plot with its bias and limits of agreement. Each figure also stands in the picture's data-
// attributes, with four decimals as agree prints it.
#include <string>
#include <vector>

#include "msp/rgb_picture.h"

// `values` sorted ascending against their rank, a line at Summarise's median and one at its 95th
// percentile; `title` above, `unit` on the value axis. A note in place of the plot for none.
std::string SortedValuesSvg(const std::string& title, const std::string& unit,
                            const std::vector<double>& values, RgbColour colour);

// Each volume's offset difference against its mean offset (millimetres), lines at the bias and
// at the limits of agreement (AgreementLimits). A note in place of the plot for none.
std::string BlandAltmanSvg(const std::string& title, const std::vector<double>& means,
                           const std::vector<double>& differences, RgbColour colour);
