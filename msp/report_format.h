#pragma once
// The command's output: a readable block per file or pair, or one CSV line each under a header
// line. Numbers never depend on the process locale.
#include <string>

#include "msp/marking_comparison.h"
#include "msp/marking_planes.h"

std::string FitReportText(const std::string& path, const MarkingPlanes& planes);
std::string FitCsvHeader();
std::string FitCsvLine(const std::string& path, const MarkingPlanes& planes);

std::string ComparisonReportText(const std::string& a, const std::string& b,
                                 const MarkingComparison& comparison);
std::string ComparisonCsvHeader();
std::string ComparisonCsvLine(const std::string& a, const std::string& b,
                              const MarkingComparison& comparison);

// "normal (a, b, c), offset d": a plane's figures as the readable reports write them (six
// decimals for the normal, four for the offset).
std::string PlaneFiguresText(const double normal[3], double offset);

// A number as the CSV lines write it: six decimals and a point.
std::string CsvNumber(double value);

// A CSV field: as it is, or quoted (with quotes doubled) when it holds a comma, a quote or a
// line break.
std::string CsvField(const std::string& text);
