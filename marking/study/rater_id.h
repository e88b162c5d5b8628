#pragma once
// A rater's id names the rater's derivatives folder (dorvane-ID), so it must never reach outside
// that folder or mean anything to the file system: letters, digits and '-', nothing else.

#include <string>

// "" when `id` is a usable rater id; else what is wrong with it, in a sentence for a message box:
// "The rater id is empty.", or "The rater id \"ID\" may hold only letters, digits and '-'."
std::string RaterIdProblem(const std::string& id);
