#pragma once
// Where this program finds a helper program it runs (the DICOM reader): in the installed layout
// PREFIX/libexec/dorvane/NAME beside PREFIX/bin, and, for a program that runs from the build tree
// (the tests, the benchmarks, a program not yet installed), the build tree's own libexec/dorvane.
#include <string>

std::string HelperProgramPath(const std::string& name);
